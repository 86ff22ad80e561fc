#pragma once
class QByteArray;
class QImage;
class QString;

// Every "Save as" of the client writes through here. The bytes are written beside the chosen
// file and put in its place in one step, at once even while the start holds its files, so a full
// disk or a kill halfway leaves the user's earlier file whole. When the disk does not take them,
// a box says so (the file's name and the system's reason) and false comes back.
bool SaveUserFile(const QString& path, const QByteArray& bytes);
// A picture encoded in `format` ("JPEG", "BMP", "PNG" ...; quality -1 is the format's default)
// and saved as above; a picture that cannot be encoded in that format is said the same way.
bool SaveUserPicture(const QString& path, const QImage& image, const char* format, int quality = -1);

#pragma once
#include "client/chat/markup/MarkupWriter.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class RichView;
class RVGraphic;
class hvSmilies;

// Draws history records into the viewer's rich view: headers, event lines, message bodies with
// markup and emoticons, pictures, personal messages and the replacement of deleted messages,
// with the item tags the viewer's commands read back.
class ViewerRenderer {
public:
    // Display flags of ShowMessageLine.
    enum : quint8 { dfPlain = 0x01, dfError = 0x02, dfTime = 0x04, dfTimeName = 0x08, dfAction = 0x10,
                    dfEvent = 0x20 };
    // Kinds of item tag (first byte of the packed tag).
    enum : quint8 { tagLink = 1, tagBodyStart = 3, tagBodyEnd = 4, tagHeader = 15 };

    explicit ViewerRenderer(RichView& view);

    // What the renderers read from the view that is shown.
    bool ShowSmilies = true, ShowImages = true, ShowIP = false;
    QString Source;          // the account; its own name gets the own header style
    QString ObjectName;      // the channel or user whose file is being read
    double DisplayScale = 1.0;
    const hvSmilies* Smilies = nullptr;
    std::function<QString(const QString& section, int n)> LangText;
    std::function<bool(int kind, qint32 id, double time, quint8& type, QByteArray& bytes)> ReadStoredPicture;

    // Rendering state.
    bool ViewEmpty = true, Spacer = false, FullFormat = false;
    // Told of the items a deletion takes out of the view: the first and how many.
    std::function<void(int first, int count)> ItemsDeleted;

    void ShowMessageLine(const QString& name, const QString& ip, const QString& text, quint8 flags, double time);
    void ShowPictureMessage(const QString& name, const QString& ip, int kind, qint32 id, double time);
    void ShowPictureMissing(const QString& name, const QString& ip, double time);
    void ShowPersonalMessage(const QString& name, const QString& ip, qint32 id, qint32 position,
                             const QString& text, quint8 recordFlags, double time);
    // reach: how many items up from the last one the drawn messages of that time are looked for.
    void ShowDeletedMessage(const QString& reason, double time, int reach = kDeletionReach);
    static constexpr int kDeletionReach = 7000;
    void ShowNameHeader(const QString& name);
    void ShowSessionBreak();
    void AddPicture(const QByteArray& bytes, quint8 type);

    enum class Group { Plain, Message };
    void AddMarkupText(const QString& text, Group group, int family);
    void AddTextWithSmilies(const QString& run, int otherPara, int firstPara, bool link, const QString& target,
                            int styleNo);

    // Tags as the commands read them back.
    static QString BodyStartTag(double time);
    static QString BodyEndTag();
    static QString HeaderTag(double time, const QString& objectName);
    static QString LinkTag(const QString& target);
    // The link target of a link tag; empty for other tags.
    static QString LinkTarget(const QString& tag);
    static QString FormatTime(double time);
    // The same text, followed by a space when asked (the time column of a record).
    static QString FormatTimeText(double time, bool trailingSpace);

    // Plain and emoticon runs of one text, as AddTextWithSmilies takes them.
    using sTaken = MarkupWriter::sTaken;
    static std::vector<sTaken> FindSmilies(const QString& run, const hvSmilies& pack)
    {
        return MarkupWriter::FindSmilies(run, pack);
    }

private:
    int HeaderStyle(const QString& name) const;
    QString NamePart(const QString& name, const QString& ip) const;
    void SpacerBreak();
    void AddLines(const QString& text, int styleNo, int firstPara, int otherPara, const QString& tag);
    MarkupWriter& Writer();
    QString Lang(const char* section, int n) const;

    RichView& view;
    MarkupWriter writer;
};

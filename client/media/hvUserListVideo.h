#pragma once
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class MediaPicture;
class QScrollArea;
class QWidget;
class hvUserPopupMenu;
class hvLinks;

// The conference's participant tiles: while the current channel's conference sends participant
// pictures, a tile area covers the channel's user list, one tile per member with his latest
// picture (or a user-icon or no-camera picture), his name and, while his audio plays, an audio
// mark.
class hvUserListVideo {
public:
    static constexpr int kMaxTiles = 10000;

    struct sUserListVideoItem {
        QString name;
        MediaPicture* picture = nullptr;  // its Tag is the tile's index
        bool placed = false;
        bool audioActive = false;
    };

    hvUserListVideo();
    ~hvUserListVideo();
    hvUserListVideo(const hvUserListVideo&) = delete;
    hvUserListVideo& operator=(const hvUserListVideo&) = delete;

    void Init();
    void Cleanup();
    // The tile area of a main form's window, and that form's links, which the tiles keep until
    // the area goes.
    void Attach(QScrollArea* area, hvLinks& links);
    // The tile area goes with its window: the tiles, the tiles' menu and the links are forgotten.
    void Detach();
    void Clear();
    int FindByName(const QString& name) const;
    void Rebuild();
    // Rebuild, but only when the tiles' shown size or the channel changed since the tiles were
    // built: members come and go one by one, and a settings record that leaves the shown size as
    // it was leaves the tiles (and their pictures) as they are.
    void RebuildIfResized();
    // The size a participant's picture is shown at: the server's tile size, made smaller (in its
    // proportions) where a whole tile with its caption would not fit the screen.
    QSize ShownPictureSize() const;
    void Arrange(bool keepScrollPosition);
    void AddUser(const QString& name);
    void RemoveUser(const QString& name);
    void ResetTile(int index, bool paint);
    void DrawCaption(int index);
    void SetAudioActive(const QString& name, bool active);
    void DrawFrame(const QString& name, const QImage& picture);
    // Draws the no-camera picture into the user's tile.
    void DrawNoCamera(const QString& name);
    void TileClick(int index);
    void TileMouseDown(int index);
    void TileMouseUp(int index, int button);

    int Count() const { return int(Tiles.size()); }
    // Height of the caption strip at the current scale.
    int CaptionHeight() const;
    // Width of the audio mark's box at the current scale.
    int MarkWidth() const;
    // The picture area of a tile: the tile less the caption.
    int PictureAreaHeight() const { return TileHeight - CaptionHeight(); }

    QImage UserIconPicture;
    QImage NoCameraPicture;
    QScrollArea* TileArea = nullptr;
    QString ClickedName;
    std::vector<std::unique_ptr<sUserListVideoItem>> Tiles;
    int TileWidth = 0;
    int TileHeight = 0;
    QString CaptionFontName;
    int CaptionFontSize = 8;
    // The display scale; the tiles' sizes are the server's, the captions follow the scale.
    double Scale = 1.0;
    // Names compared to place the tiles, counted (the work a member coming or going costs).
    quint64 NameComparisons = 0;

private:
    // The links of the main form whose tile area the tiles are on, or nullptr while there is none.
    hvLinks* links_ = nullptr;
    QWidget* content() const;
    MediaPicture* createTile(int index);
    void refreshPlaceholders();
    int mouseDownIndex_ = -1;
    // Whether tile a comes before tile b: the names in the order of the locale's comparison, the
    // earlier tile first on a tie.
    bool before(int a, int b);
    // Where tile index belongs in order_.
    std::vector<int>::iterator orderPlace(int index);
    // The tiles' indices in the order they are placed; kept as tiles come and go, so that a
    // member coming or going costs a few comparisons of names, not a sort of them all.
    std::vector<int> order_;
    // What the tiles were last built for; cleared with them.
    bool built_ = false;
    QString builtChannel_;
    std::unique_ptr<hvUserPopupMenu> menu_;
};

extern hvUserListVideo UserListVideo;

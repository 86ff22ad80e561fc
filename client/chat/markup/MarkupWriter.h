#pragma once
#include "client/chat/markup/MarkupStyles.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class RichView;
class RVGraphic;
class hvSmilies;

// Lays a text with markup tags out into a rich view: [b] [i] [u] [s], links ([url=...] and [url]),
// [center] and [right] paragraphs, verbatim [code] blocks, and emoticon codes replaced by the
// pictures of an emoticon pack. The emoticon pictures a writer creates are shared by every
// occurrence of one emoticon, so an animated emoticon keeps one set of frames however often it is
// shown.
class MarkupWriter {
public:
    MarkupWriter();
    ~MarkupWriter();

    // Emoticons: the pack and whether codes are replaced at all.
    const hvSmilies* Smilies = nullptr;
    bool ShowSmilies = true;
    // A line feed tag ("\n[center]", "\n[right]") takes the line feed with it. The history viewer
    // also drops the one character in front of the line feed whatever it is; the chat views drop
    // it only when it is the carriage return of a CR LF, so no visible character is lost.
    bool DropAnyCharBeforeLineFeedTag = false;
    // Called for every text piece that produced exactly one item (its number and text), so the
    // chat can remember one-line runs for corrections.
    std::function<void(int item, const QString& text)> OnSingleItemRun;

    // Appends the text; the first run continues the current paragraph. The quote flag selects the
    // paragraph styles 3 to 5 in place of 0 to 2; base kind is the style kind outside links.
    void AddMarkupText(RichView& view, const QString& text, bool quote, int baseKind);
    // One run: the first line into firstPara (-1 continues), further lines into otherPara; a link
    // run is one item carrying the link tag.
    void AddTextWithSmilies(RichView& view, const QString& run, int otherPara, int firstPara, bool link,
                            const QString& target, int styleNo);

    // Emoticon matches of one run, in text order: per code at most length/20 (5..100) matches, at
    // most 351 in all, and in runs longer than 50 characters codes covering about half the run.
    struct sTaken {
        int smilie;
        int position;
    };
    static std::vector<sTaken> FindSmilies(const QString& run, const hvSmilies& pack);

    // Link tag: byte 1 followed by the target's UTF-16LE bytes, packed into the tag text.
    static QString LinkTag(const QString& target);
    static QString LinkTarget(const QString& tag);
    // Adds a text split at CR LF, LF or CR: the first line into firstPara, the others into otherPara.
    // Returns the number of items added.
    static int AddLines(RichView& view, const QString& text, int styleNo, int firstPara, int otherPara,
                        const QString& tag);

    // The shared picture of an emoticon (made once per pack); null for a picture type other than
    // GIF or JPEG, and for a picture the pack skipped.
    std::shared_ptr<RVGraphic> SmilieGraphic(int index);

private:
    std::vector<std::shared_ptr<RVGraphic>> smilieGraphics;
    const hvSmilies* graphicsOf = nullptr;
    quint32 graphicsGeneration = 0;
    // The link tag last built and the target it was built from.
    QString linkTagOf;
    QString linkTag;
};

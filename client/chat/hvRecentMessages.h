#pragma once
#include <QString>
#include <array>

class RichView;

// The last 100 one-line text runs added to any chat window, so that a short "*correction" from
// the same author can rewrite the run it corrects instead of standing as a new line. The text of a
// run lives in the chat view alone: an entry says where the run is, and a check value of its text
// tells whether the item there is still that run.
class hvRecentMessages {
public:
    static constexpr int kSize = 100;

    struct sCorrect {
        QString window;
        QString author;
        qint32 item = 0;
        size_t check = 0;   // of the run's text as the view shows it
    };

    // Remembers a run unless the author or text is empty, the text holds a line feed or begins
    // with "*".
    void Remember(const QString& window, const QString& author, qint32 item, const QString& text);

    enum class Outcome { NotApplied, Consumed };
    // Looks, in `view` (the window's chat view, null when it is not open), for the run that a
    // message of 3 to 49 characters beginning with "*" corrects. Consumed: `entry` is the ring index
    // of the corrected run (-1 when the correction was consumed without a change: the run is gone
    // from the view or its item holds another text now) and `corrected` its corrected text.
    // NotApplied: the message is shown as it is.
    Outcome FindCorrection(const QString& message, const QString& window, const QString& author,
                           const RichView* view, int& entry, QString& corrected) const;

    // The view now shows `text` as the entry's run.
    void SetText(int entry, const QString& text);
    // Empties the entries of a window (a message of the channel was deleted).
    void ClearWindow(const QString& window);
    // Empties an author's entries: in one window (he left that channel), or in every window when
    // `window` is empty (he went offline or now goes by another name). Whoever has the name next
    // is someone else, whose corrections never rewrite these lines.
    void ForgetAuthor(const QString& author, const QString& window = QString());
    // The view of a window lost its first paragraph of `count` items: the entries in it are
    // emptied, the later ones move up.
    void ShiftItems(const QString& window, qint32 count);

    const sCorrect& At(int i) const { return m_entries[size_t(i)]; }
    int Position() const { return m_pos; }

private:
    std::array<sCorrect, kSize> m_entries;
    int m_pos = 0;
};

// Applies the three correction tests to the text of one run. Returns 1 and the corrected text when
// a change is found, 0 when none is, -1 when the correction must not be applied at all (the source
// already holds the correction with a character inserted).
int ApplyCorrectionTests(const QString& source, const QString& correction, QString& corrected);

#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>

#include "client/shell/hvBorders.h"

class RichView;
class RVStyle;
class hvLinks;

// One tray popup: a frameless window that stays on top, is shown without taking the focus and
// has no taskbar button, holding a read-only rich view of the message. One window per popup,
// owned by its slot of the tray popup stack.
class TfChatInTip : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the popup works for, or nullptr when there is none.
    explicit TfChatInTip(hvLinks* links, QWidget* parent = nullptr);
    ~TfChatInTip() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Mode 0: the title on a line and the text under it; mode 1: three u16-counted texts in
    // parts (leading text, following text, name line) for actions. Titles and texts longer than
    // 500 characters end in "...".
    void SetTextContent(const QString& title, const QString& text, const QByteArray& parts, int mode, int textStyle,
                        int titleStyle);
    void SetTitle(const QString& title, int titleStyle);
    void LayoutPopup();
    void ApplySkin();

    RichView* rvTrayPopupMessage = nullptr;
    RVStyle* styleChatInTip = nullptr;
    // The skin's "TrayPopupMessages" frame around the view, while a skin is applied.
    hvBorders Borders;
    bool Framed = false;
    // A released mouse button anywhere on the popup, with its screen point.
    std::function<void(Qt::MouseButton, const QPoint&)> OnMouseUp;

    static QString CutTo500(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the popup works for none.
    hvLinks* const links_;
    void prepareStyles();
};

extern FormHolder<TfChatInTip> fChatInTip;

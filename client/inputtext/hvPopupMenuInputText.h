#pragma once
#include <QAction>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "richview/RichViewEdit.h"

#include <functional>
class hvLinks;

class QLineEdit;
class QPlainTextEdit;
class TfChatClient;

// The context menu of a text input in which the user writes chat markup: editing commands, the
// formatting submenu that wraps the selection in markup tags, spelling suggestions for rich-text
// editors and, in chat-input mode, the input history and send commands. It serves a rich-text
// editor or a plain edit/memo (the plain control wins when both are given).
class hvPopupMenuInputText {
public:
    hvPopupMenuInputText() { Init(); }
    ~hvPopupMenuInputText() { Cleanup(); }
    hvPopupMenuInputText(const hvPopupMenuInputText&) = delete;
    hvPopupMenuInputText& operator=(const hvPopupMenuInputText&) = delete;

    static constexpr int kSuggestionTag = 100000;

    int MenuMode = 0;  // 1: the main window's chat input
    QPointer<QWidget> MenuOwner;
    QPointer<RichViewEdit> MenuEditor;
    QPointer<QWidget> MenuEdit;  // QLineEdit or QPlainTextEdit
    QPointer<QMenu> MenuPopup;
    QPointer<QAction> EditItems[12];
    QPointer<QAction> FormatItems[11];
    QPointer<QAction> InputItems[6];
    // The owner's chat client for the chat-input commands (chat-input mode only).
    hvLinks* ChatClient = nullptr;
    // Whether spell checking is on ([Spellcheck] Enabled); read when the target changes and when
    // the menu opens.
    std::function<bool()> SpellcheckOn;
    // The language text of the Buttons section.
    std::function<QString(int index)> ButtonText;
    // The send key shown beside the send item ("Enter" or "Ctrl+Enter"). It is only shown: the
    // chat input's key handler does the sending, so no shortcut may take the key first.
    QString SendKeyText = QStringLiteral("Enter");
    void SetSendKeyText(const QString& text);

    void Init();
    void Cleanup() {}
    void Attach(QWidget* owner, RichViewEdit* editor, QWidget* edit);
    void Detach();
    void SetTarget(RichViewEdit* editor, QWidget* edit);
    void ApplyLanguage();
    bool CheckSpelling(const QString& word) const;
    void OnMenuPopup();
    void EditItemClick(int tag);
    void FormatItemClick(int tag);
    void SuggestionClick(QAction* item);
    // The opening and closing tags of a format item; empty for separators.
    static QString FormatOpen(int tag);
    static QString FormatClose(int tag);

private:
    void bindTarget();
    void showAt(const QPoint& localPos, QWidget* source);
};

extern hvPopupMenuInputText InputTextMenu;

#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The find dialog over a rich view (the history viewer's and the server log's): the text, the
// direction and the match-case choice (there is no whole-word choice). Modeless; each "Find Next"
// asks its owner to search. Its captions are English until the owner gives the language's own.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent);

    QLineEdit* edFindText = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QRadioButton* rbUp = nullptr;
    QRadioButton* rbDown = nullptr;
    QPushButton* btFindNext = nullptr;
    QPushButton* btClose = nullptr;

    QString FindText() const;
    bool SearchDown() const;
    bool MatchCase() const;

    std::function<void()> OnFind;
    std::function<void()> OnClose;
};

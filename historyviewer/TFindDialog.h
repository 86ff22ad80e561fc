#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The find dialog over the history view: the text, the direction and the match-case choice
// (there is no whole-word choice). Modeless; each "Find Next" asks its owner to search.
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

/*
 * Builds the dialog's widgets and turns its two buttons into the optional callbacks OnFind and
 * OnClose. The search choices live in the widgets alone, and the three getters read them afresh at
 * each call, so an owner asks for them inside OnFind. An empty search text never reaches OnFind:
 * the button is disabled and the click handler tests the text again.
 */
#include "richview/TFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("findMain"));
    setModal(false);
    edFindText = new QLineEdit(this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    rbUp = new QRadioButton(QStringLiteral("&Up"), direction);
    rbDown = new QRadioButton(QStringLiteral("&Down"), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbDown->setObjectName(QStringLiteral("rbDown"));
    // Radio buttons with the same parent exclude each other, so one is always on after this and
    // SearchDown needs to look at rbDown only.
    rbDown->setChecked(true);
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(rbUp);
    dirLayout->addWidget(rbDown);
    btFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    btFindNext->setObjectName(QStringLiteral("btFindNext"));
    btFindNext->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Cancel"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto* grid = new QGridLayout(this);
    // The label's shortcut letter goes to the text box: a label with no buddy would show the '&'.
    auto* findWhat = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findWhat->setTextFormat(Qt::PlainText);
    findWhat->setObjectName(QStringLiteral("lbFindWhat"));
    findWhat->setBuddy(edFindText);
    grid->addWidget(findWhat, 0, 0);
    grid->addWidget(edFindText, 0, 1);
    grid->addWidget(btFindNext, 0, 2);
    grid->addWidget(cbMatchCase, 1, 0, 1, 1, Qt::AlignBottom);
    grid->addWidget(direction, 1, 1);
    grid->addWidget(btClose, 1, 2, Qt::AlignTop);

    // The box starts empty and emits no textChanged for that, so the button also has to be
    // disabled by hand below.
    connect(edFindText, &QLineEdit::textChanged, this, [this] { btFindNext->setEnabled(!FindText().isEmpty()); });
    btFindNext->setEnabled(false);
    connect(btFindNext, &QPushButton::clicked, this, [this] {
        if (OnFind && !FindText().isEmpty())
            OnFind();
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    // Listening to finished, and not to the Cancel click, also covers Escape and the window's own
    // close button.
    connect(this, &QDialog::finished, this, [this] {
        if (OnClose)
            OnClose();
    });
}

QString TFindDialog::FindText() const
{
    return edFindText->text();
}

bool TFindDialog::SearchDown() const
{
    return rbDown->isChecked();
}

bool TFindDialog::MatchCase() const
{
    return cbMatchCase->isChecked();
}


#include "client/foundation/dialogs/TfInputBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/dialogs/DialogButtons.h"

FORM_GLOBAL(TfInputBox, fInputBox);

TfInputBox::TfInputBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fInputBox"));
    setWindowTitle(QStringLiteral("Halvenor"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(320, 106);
    lbText = new QLabel(this);
    lbText->setTextFormat(Qt::PlainText);
    lbText->setGeometry(8, 8, 304, 20);
    eText = new QLineEdit(this);
    eText->setGeometry(8, 32, 304, 21);
    cbText = new QComboBox(this);
    cbText->setEditable(true);
    cbText->setInsertPolicy(QComboBox::NoInsert);
    // What the user typed stays as typed, letter case included.
    if (cbText->completer()) cbText->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cbText->setGeometry(8, 32, 304, 21);
    cbText->hide();
    cbShow = new QCheckBox(this);
    cbShow->setGeometry(222, 34, 90, 17);
    cbShow->hide();
    CreateConfirmCancel(this, btOK, btCancel, 156, 72);
    BindShowText(cbShow, eText);
    connect(btOK, &QPushButton::clicked, this, [this] {
        confirmed = true;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    cbShow->setObjectName(QStringLiteral("cbShow"));
    ApplyLanguage();
}

TfInputBox::~TfInputBox() {
    if (fInputBox == this) fInputBox = nullptr;
}

void TfInputBox::ApplyLanguage() {
    cbShow->setText(LangString(QStringLiteral("Password"), 2));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

bool TfInputBox::Execute(const QString& prompt, QString& text, QWidget* parent, const QString& historyFile,
                         bool masked) {
    AdoptCaller(this, parent);
    lbText->setText(prompt);
    if (masked) {
        cbShow->move(cbShow->x(), eText->y() + eText->height() / 2 - cbShow->height() / 2);
        eText->resize(cbShow->x() - eText->x() - 7, eText->height());
        cbShow->setChecked(false);
        cbShow->show();
        eText->setEchoMode(QLineEdit::Password);
    } else {
        eText->resize(width() - 2 * eText->x(), eText->height());
        cbShow->hide();
        eText->setEchoMode(QLineEdit::Normal);
    }
    const bool history = !historyFile.isEmpty();
    if (history) {
        eText->hide();
        cbText->show();
        cbText->clear();
        if (FileOrFolderExists(historyFile)) cbText->addItems(ReadTextLines(historyFile));
        cbText->setEditText(text);
    } else {
        eText->show();
        eText->setText(text);
        cbText->hide();
    }
    confirmed = false;
    exec();
    if (confirmed) {
        if (history) {
            text = cbText->currentText();
            if (!text.isEmpty()) {
                QStringList items;
                for (int i = 0; i < cbText->count(); ++i) items << cbText->itemText(i);
                for (int i = 0; i < items.size(); ++i)
                    if (items[i].compare(text, Qt::CaseInsensitive) == 0) {
                        items.removeAt(i);
                        break;
                    }
                items.prepend(text);
                while (items.size() > 20) items.removeLast();
                WriteTextLines(items, historyFile);
            }
        } else {
            text = eText->text();
        }
    }
    return confirmed;
}

void TfInputBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (eText->isVisibleTo(this))
        eText->setFocus();
    else
        cbText->setFocus();
}

void TfInputBox::keyPressEvent(QKeyEvent* event) {
    if (!HandleConfirmCancelKeys(event, btOK, btCancel)) QDialog::keyPressEvent(event);
}

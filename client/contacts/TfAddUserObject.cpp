#include "client/contacts/TfAddUserObject.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "client/language/LangString.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/parts/UserListOptions.h"
#include "client/foundation/dialogs/hvAccountCombo.h"
#include "client/parts/FormFacts.h"
#include "client/shell/hvGraphics.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfAddUserObject, fAddUserObject);


TfAddUserObject::TfAddUserObject(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links) {
    setObjectName(QStringLiteral("fAddUserObject"));
    setWindowTitle(QStringLiteral("Halvenor"));
    setFixedSize(225, 122);
    cbItemType = new QComboBox(this);
    cbItemType->setGeometry(8, 8, 209, 21);
    eIP = new QLineEdit(this);
    eIP->setGeometry(8, 36, 185, 21);
    eIP->setMaxLength(15);
    lbIPRange1 = new QLabel(this);
    lbIPRange1->setTextFormat(Qt::PlainText);
    lbIPRange1->setGeometry(8, 38, 60, 17);
    leIPRange1 = new QLineEdit(this);
    leIPRange1->setGeometry(70, 36, 147, 21);
    leIPRange1->setMaxLength(15);
    lbIPRange2 = new QLabel(this);
    lbIPRange2->setTextFormat(Qt::PlainText);
    lbIPRange2->setGeometry(8, 64, 60, 17);
    leIPRange2 = new QLineEdit(this);
    leIPRange2->setGeometry(70, 62, 147, 21);
    leIPRange2->setMaxLength(15);
    cbGroup = new QComboBox(this);
    cbGroup->setGeometry(8, 36, 209, 21);
    cbGroup->setMaxVisibleItems(20);
    imUserIcon = new QLabel(this);
    imUserIcon->setTextFormat(Qt::PlainText);
    imUserIcon->setGeometry(104, 64, 16, 16);
    CreateConfirmCancel(this, btAdd, btCancel, 62, 92);
    connect(cbItemType, &QComboBox::currentIndexChanged, this, [this] { cbItemTypeChange(); });
    connect(eIP, &QLineEdit::textChanged, this, [this] {
        keepDigitsAndDots(eIP);
        UpdateAddButton();
        UpdateUserIcon();
    });
    for (QLineEdit* e : {leIPRange1, leIPRange2})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            keepDigitsAndDots(e);
            UpdateAddButton();
        });
    connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] { UpdateAddButton(); });
    connect(btAdd, &QPushButton::clicked, this, [this] {
        confirmed = true;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    leIPRange1->setObjectName(QStringLiteral("leIPRange1"));
    leIPRange2->setObjectName(QStringLiteral("leIPRange2"));
    lbIPRange1->setObjectName(QStringLiteral("leIPRange1_label"));
    lbIPRange2->setObjectName(QStringLiteral("leIPRange2_label"));
    ApplyLanguage();
}

TfAddUserObject::~TfAddUserObject() {
    if (fAddUserObject == this) fAddUserObject = nullptr;
}

void TfAddUserObject::ApplyLanguage() {
    lbIPRange1->setText(LangString(QStringLiteral("General"), 7));
    lbIPRange2->setText(LangString(QStringLiteral("General"), 8));
    btAdd->setText(LangString(QStringLiteral("Buttons"), 40));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

void TfAddUserObject::keepDigitsAndDots(QLineEdit* edit) {
    const QString t = edit->text();
    QString clean;
    for (QChar c : t)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) clean += c;
    if (clean != t) {
        const int caret = edit->cursorPosition();
        const QSignalBlocker block(edit);
        edit->setText(clean);
        edit->setCursorPosition(qMin(caret, clean.size()));
    }
}

bool TfAddUserObject::Execute(quint8& kind, QString& value, QWidget* parent, bool groupsAllowed) {
    AdoptCaller(this, parent);
    {
        const QSignalBlocker block(cbItemType);
        cbItemType->clear();
        for (int n : {1, 3, 5}) cbItemType->addItem(LangString(QStringLiteral("General"), n));
        if (groupsAllowed) cbItemType->addItem(LangString(QStringLiteral("General"), 6));
    }
    AccountCombo = new hvAccountCombo(this);
    AccountCombo->setGeometry(cbGroup->geometry());
    setTabOrder(cbItemType, AccountCombo);
    connect(AccountCombo, &QComboBox::editTextChanged, this, [this] { AccountChange(); });
    confirmed = false;
    AccountCombo->clear();
    leIPRange1->clear();
    leIPRange2->clear();
    eIP->clear();
    {
        const QSignalBlocker block(cbGroup);
        cbGroup->clear();
        cbGroup->addItems(links_ ? UserListsOf(*links_).UserGroupNames() : QStringList());
        if (cbGroup->count() > 0) cbGroup->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(cbItemType);
        cbItemType->setCurrentIndex(0);
    }
    cbItemTypeChange();
    exec();
    kind = static_cast<quint8>(qMax(0, cbItemType->currentIndex()));
    switch (kind) {
    case 0: value = NormaliseNick(AccountCombo->currentText(), true); break;
    case 1: value = eIP->text(); break;
    case 2: value = leIPRange1->text() + QLatin1Char('-') + leIPRange2->text(); break;
    default: value = cbGroup->currentText().trimmed(); break;
    }
    delete AccountCombo;
    AccountCombo = nullptr;
    return confirmed;
}

void TfAddUserObject::cbItemTypeChange() {
    const int kind = cbItemType->currentIndex();
    if (AccountCombo) AccountCombo->setVisible(kind == 0);
    imUserIcon->setVisible(kind == 0 || kind == 1);
    eIP->setVisible(kind == 1);
    for (QWidget* w : {static_cast<QWidget*>(leIPRange1), static_cast<QWidget*>(leIPRange2),
                       static_cast<QWidget*>(lbIPRange1), static_cast<QWidget*>(lbIPRange2)})
        w->setVisible(kind == 2);
    cbGroup->setVisible(kind == 3);
    UpdateAddButton();
    UpdateUserIcon();
}

void TfAddUserObject::AccountChange() {
    QString t = AccountCombo->currentText();
    if (t.contains(QLatin1Char('"'))) {
        QLineEdit* edit = AccountCombo->lineEdit();
        const int caret = edit ? edit->cursorPosition() : 0;
        t.remove(QLatin1Char('"'));
        const QSignalBlocker block(AccountCombo);
        AccountCombo->setEditText(t);
        if (edit) edit->setCursorPosition(qMin(caret, t.size()));
    }
    UpdateUserIcon();
    UpdateAddButton();
}

void TfAddUserObject::UpdateAddButton() {
    bool ok = false;
    switch (cbItemType->currentIndex()) {
    case 0: ok = AccountCombo && !AccountCombo->currentText().isEmpty(); break;
    case 1: ok = IsValidIPv4(eIP->text()); break;
    case 2:
        ok = IsValidIPv4(leIPRange1->text()) && IsValidIPv4(leIPRange2->text()) &&
             IsIPv4RangeOrdered(IPv4ToBin(leIPRange1->text()) + IPv4ToBin(leIPRange2->text()));
        break;
    case 3: ok = !cbGroup->currentText().trimmed().isEmpty(); break;
    default: break;
    }
    btAdd->setEnabled(ok);
}

void TfAddUserObject::UpdateUserIcon() {
    const hvChatUsers::sUsers* user = nullptr;
    const int kind = cbItemType->currentIndex();
    if (kind == 0 && AccountCombo) {
        user = ChatUsers.At(ChatUsers.FindByName(AccountCombo->currentText()));
    } else if (kind == 1) {
        for (int i = 0; i < ChatUsers.Count && !user; ++i)
            if (ChatUsers.At(i) && ChatUsers.At(i)->Address == eIP->text()) user = ChatUsers.At(i);
    }
    UserIconName = !user ? QStringLiteral("User") : (user->Female ? QStringLiteral("Female") : QStringLiteral("Male"));
    imUserIcon->setToolTip(PlainHint(UserIconName));
    const QImage png = MainGraphics.ProgramFolder.isEmpty() ? QImage() : MainGraphics.GetPng(QStringLiteral("UserIcons"), UserIconName);
    if (png.isNull()) {
        // Without the packs a glyph says the same.
        imUserIcon->setText(!user ? QStringLiteral("\u25CB") : (user->Female ? QStringLiteral("\u2640") : QStringLiteral("\u2642")));
    } else {
        const int side = int(16 * (links_ ? FormFactsOf(*links_).ScreenScale : 1.0));
        imUserIcon->resize(side, side);
        imUserIcon->setText(QString());
        imUserIcon->setPixmap(QPixmap::fromImage(png.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    const int h = imUserIcon->height();
    imUserIcon->move(width() / 2 - imUserIcon->width() / 2, leIPRange2->y() + leIPRange2->height() / 2 - h / 2);
}

void TfAddUserObject::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (AccountCombo && AccountCombo->isVisible()) AccountCombo->setFocus();
}

void TfAddUserObject::keyPressEvent(QKeyEvent* event) {
    if (!HandleConfirmCancelKeys(event, btAdd, btCancel)) QDialog::keyPressEvent(event);
}

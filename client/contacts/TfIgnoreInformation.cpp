/*
 * Turns a bit mask of another user's ignore rules into read-only text. AskAbout has to come before
 * ShowAnswer: it stores the login in RequestedName and hides the text, and ShowAnswer fills and
 * shows the text when its login matches the stored one. Neither call shows the dialog window
 * itself, only the text box inside it.
 */
#include "client/contacts/TfIgnoreInformation.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"

FORM_GLOBAL(TfIgnoreInformation, fIgnoreInformation);

TfIgnoreInformation::TfIgnoreInformation(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fIgnoreInformation"));
    setFixedSize(377, 281);
    mIgnoreInformation = new QPlainTextEdit(this);
    mIgnoreInformation->setObjectName(QStringLiteral("mIgnoreInformation"));
    mIgnoreInformation->setReadOnly(true);
    mIgnoreInformation->setGeometry(8, 8, 361, 234);
    mIgnoreInformation->hide();
    btClose = new QPushButton(this);
    btClose->setGeometry(294, 249, 75, 25);
    btClose->setAutoDefault(false);
    connect(btClose, &QPushButton::clicked, this, [this] { close(); });
    btClose->setObjectName(QStringLiteral("btClose"));
    ApplyLanguage();
}

TfIgnoreInformation::~TfIgnoreInformation()
{
    // The global is cleared only while it still points at this instance.
    if (fIgnoreInformation == this)
        fIgnoreInformation = nullptr;
}

void TfIgnoreInformation::ApplyLanguage()
{
    setWindowTitle(LangString(QStringLiteral("UserList"), 8));
    btClose->setText(LangString(QStringLiteral("Buttons"), 5));
}

void TfIgnoreInformation::AskAbout(const QString& login)
{
    mIgnoreInformation->hide();
    RequestedName = login;
}

void TfIgnoreInformation::ShowAnswer(const QString& login, int summary)
{
    // The match is exact and case-sensitive, so a late answer about an earlier login changes
    // nothing.
    if (login != RequestedName)
        return;
    mIgnoreInformation->clear();
    const QString ignore = QStringLiteral("Ignore");
    QStringList lines;
    if (summary == 0) {
        lines << ReplaceFirst(LangString(ignore, 1), QStringLiteral("%NAME%"), login);
    } else {
        lines << ReplaceFirst(LangString(ignore, 2), QStringLiteral("%NAME%"), login) << QString();
        // The order of the per-user settings dialog's boxes, each line naming the same kind of
        // traffic as the box that sets its bit.
        static const int kOrder[][2] = {{0, 31}, {1, 32}, {2, 33}, {3, 34}, {10, 41}, {11, 42},
                                        {12, 35}, {5, 36}, {6, 37}, {7, 38}, {8, 39}, {9, 40}};
        // With summary 4097 (bits 0 and 12) the text is the heading, an empty line, then strings
        // 31 and 35. A bit without a row, such as 4, adds no line.
        for (const auto& row : kOrder)
            if (summary & (1 << row[0]))
                lines << QStringLiteral("- ") + LangString(ignore, row[1]);
    }
    mIgnoreInformation->setPlainText(lines.join(QLatin1Char('\n')));
    mIgnoreInformation->show();
}

void TfIgnoreInformation::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through the button, so it takes the same path as a click.
    if (event->key() == Qt::Key_Escape) {
        btClose->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "client/foundation/dialogs/TfEditList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/language/LangString.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/DialogButtons.h"

FORM_GLOBAL(TfEditList, fEditList);

TfEditList::TfEditList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fEditList"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(331, 552);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(7, 7, 7, 0);
    mNewList = new QPlainTextEdit(this);
    mNewList->setLineWrapMode(QPlainTextEdit::NoWrap);
    mNewList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(mNewList);
    pButtons1 = new QWidget(this);
    pButtons1->setFixedHeight(39);
    auto* row = new QHBoxLayout(pButtons1);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    pButtons2 = new QWidget(pButtons1);
    pButtons2->setFixedWidth(171);
    auto* buttons = new QHBoxLayout(pButtons2);
    buttons->setContentsMargins(0, 0, 0, 0);
    btOK = new QPushButton(pButtons2);
    btCancel = new QPushButton(pButtons2);
    btOK->setAutoDefault(false);
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    row->addWidget(pButtons2);
    outer->addWidget(pButtons1);
    connect(btOK, &QPushButton::clicked, this, [this] {
        confirmed = true;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    ApplyLanguage();
}

TfEditList::~TfEditList() {
    if (fEditList == this) fEditList = nullptr;
}

void TfEditList::ApplyLanguage() {
    setWindowTitle(LangString(QStringLiteral("MainWindow"), 146));
    btOK->setText(LangString(QStringLiteral("Buttons"), 3));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

QStringList TfEditList::takenLines(bool dropDuplicates) const {
    QStringList out;
    for (const QString& raw : mNewList->toPlainText().split(QLatin1Char('\n'))) {
        const QString line = TrimBlanksAndControls(raw);
        if (line.isEmpty()) continue;
        if (dropDuplicates && out.contains(line, Qt::CaseInsensitive)) continue;
        out << line;
    }
    return out;
}

bool TfEditList::run(const QStringList& lines, QWidget* parent) {
    confirmed = false;
    AdoptCaller(this, parent);
    mNewList->setPlainText(lines.join(QLatin1Char('\n')));
    exec();
    return confirmed;
}

bool TfEditList::Execute(QStringList& list, bool dropDuplicates, QWidget* parent) {
    const bool ok = run(list, parent);
    if (ok) list = takenLines(dropDuplicates);
    mNewList->clear();
    return ok;
}

bool TfEditList::ExecuteWithChanges(const QStringList& oldList, QStringList& removed, QStringList& added,
                                    QWidget* parent) {
    const bool ok = run(oldList, parent);
    if (ok) {
        removed = oldList;
        for (const QString& line : takenLines(true)) {
            bool found = false;
            for (int i = 0; i < removed.size(); ++i)
                if (removed[i].compare(line, Qt::CaseInsensitive) == 0) {
                    removed.removeAt(i);
                    found = true;
                    break;
                }
            if (!found) added << line;
        }
    }
    mNewList->clear();
    return ok;
}

void TfEditList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    mNewList->setFocus();
}

void TfEditList::keyPressEvent(QKeyEvent* event) {
    if (HandleCancelKey(event, btCancel)) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();  // Enter belongs to the memo
        return;
    }
    QDialog::keyPressEvent(event);
}

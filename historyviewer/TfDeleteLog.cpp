/*
 * Takes a source, a channel or user and a period from the user and runs the cut on a worker
 * thread. btDeleteClick checks the period, empties the view, locks the inputs and starts the
 * thread; its finished signal leads to CutLogThreadTerminate, which restores the dialog and either
 * reports and refreshes the view or goes on closing the main window. A non-null thread pointer
 * marks a run in progress and blocks a second start. The last entry of the source box stands for
 * the events, so code that fills the box must keep it last.
 */
#include "historyviewer/TfDeleteLog.h"

#include "historyviewer/DropDownComboBox.h"
#include "historyviewer/TCutLogThread.h"
#include "historyviewer/TfLogViewerMain.h"
#include "client/chat/files/VclTime.h"
#include <QDir>
#include "richview/RichView.h"
#include "platform/PlainText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfDeleteLog::TfDeleteLog(TfLogViewerMain& m) : QDialog(&m), main(m)
{
    setObjectName(QStringLiteral("fDeleteLog"));
    auto* layout = new QVBoxLayout(this);
    gbSource = new QGroupBox(this);
    cbCutLogSource = new QComboBox(gbSource);
    (new QVBoxLayout(gbSource))->addWidget(cbCutLogSource);
    layout->addWidget(gbSource);
    gbObject = new QGroupBox(this);
    cbCutLogObject = new QComboBox(gbObject);
    // Only the index of these entries counts here: 0 means channels, 1 means users.
    cbCutLogObject->addItems({QString(), QString()});
    auto* names = new DropDownComboBox(gbObject);
    names->OnDropDown = [this] { cbeCutLogNameDropDown(); };
    cbeCutLogName = names;
    cbeCutLogName->setEditable(true);
    cbeCutLogName->setMaxVisibleItems(32);
    auto* objectLayout = new QVBoxLayout(gbObject);
    objectLayout->addWidget(cbCutLogObject);
    objectLayout->addWidget(cbeCutLogName);
    layout->addWidget(gbObject);
    gbPeriod = new QGroupBox(this);
    lbPeriodFrom = new QLabel(gbPeriod);
    lbPeriodFrom->setTextFormat(Qt::PlainText);
    lbPeriodTo = new QLabel(gbPeriod);
    lbPeriodTo->setTextFormat(Qt::PlainText);
    dtpCutStartDate = new QDateEdit(gbPeriod);
    dtpCutStartTime = new QTimeEdit(gbPeriod);
    dtpCutEndDate = new QDateEdit(gbPeriod);
    dtpCutEndTime = new QTimeEdit(gbPeriod);
    dtpCutStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtpCutEndTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* grid = new QGridLayout(gbPeriod);
    grid->addWidget(lbPeriodFrom, 0, 0);
    grid->addWidget(dtpCutStartDate, 0, 1);
    grid->addWidget(dtpCutStartTime, 0, 2);
    grid->addWidget(lbPeriodTo, 1, 0);
    grid->addWidget(dtpCutEndDate, 1, 1);
    grid->addWidget(dtpCutEndTime, 1, 2);
    layout->addWidget(gbPeriod);
    lbPleaseWait = new QLabel(this);
    lbPleaseWait->setTextFormat(Qt::PlainText);
    lbPleaseWait->setAlignment(Qt::AlignCenter);
    lbPleaseWait->hide();
    layout->addWidget(lbPleaseWait);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btDelete = new QPushButton(this);
    btCancel = new QPushButton(this);
    buttons->addWidget(btDelete);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // Connected after the boxes are built, so adding the entries above calls no handler before
    // cbeCutLogName exists.
    connect(cbCutLogSource, &QComboBox::currentIndexChanged, this, [this] { cbCutLogSourceChange(); });
    // Names belong to one source and one kind; emptying the list also makes the next drop-down
    // read the folders again.
    connect(cbCutLogObject, &QComboBox::currentIndexChanged, this, [this] { cbeCutLogName->clear(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfDeleteLog::GetCutObjectKind() const
{
    // With three entries, index 2 means events. An empty box has index -1 and count 0, which also
    // gives events.
    if (cbCutLogSource->currentIndex() == cbCutLogSource->count() - 1)
        return hlEvents;
    return cbCutLogObject->currentIndex() == 0 ? hlChannels : hlUsers;
}

double TfDeleteLog::GetCutStart() const
{
    return DateTimeToVcl(QDateTime(dtpCutStartDate->date(), dtpCutStartTime->time()));
}

double TfDeleteLog::GetCutEnd() const
{
    return DateTimeToVcl(QDateTime(dtpCutEndDate->date(), dtpCutEndTime->time()));
}

void TfDeleteLog::SetStart(double time)
{
    const QDateTime dt = VclToDateTime(time);
    dtpCutStartDate->setDate(dt.date());
    dtpCutStartTime->setTime(dt.time());
}

void TfDeleteLog::SetEnd(double time)
{
    const QDateTime dt = VclToDateTime(time);
    dtpCutEndDate->setDate(dt.date());
    dtpCutEndTime->setTime(dt.time());
}

void TfDeleteLog::cbCutLogSourceChange()
{
    // Events belong to no channel or user, so the choice is hidden under the same last-entry rule
    // as in GetCutObjectKind.
    gbObject->setVisible(cbCutLogSource->currentIndex() != cbCutLogSource->count() - 1);
    cbeCutLogName->clear();
}

void TfDeleteLog::cbeCutLogNameDropDown()
{
    const int kind = GetCutObjectKind();
    // A list already filled is kept, and events (kind 2) have no names to offer.
    if (cbeCutLogName->count() > 0 || kind > 1)
        return;
    QStringList list;
    const QString base = main.HistoryFolder + cbCutLogSource->currentText() + QLatin1Char('/');
    // A folder such as 2024_03 passes, with its underscore at index 4. The length test has to come
    // first, as it keeps e[4] within the name.
    for (const QString& e : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (e.size() >= 6 && e != QLatin1String("System") && e[4] == QLatin1Char('_'))
            main.AddMonthNames(list, base + e + QLatin1Char('/'), kind);
    cbeCutLogName->addItems(list);
}

void TfDeleteLog::ResetInputs()
{
    // The search is recursive, so it reaches the three group boxes that btDeleteClick disabled as
    // well as the widgets inside them.
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(true);
    btDelete->show();
    btCancel->show();
    lbPleaseWait->hide();
}

void TfDeleteLog::btDeleteClick()
{
    if (thread)
        return;
    const double start = GetCutStart(), end = GetCutEnd();
    // Equal bounds are accepted: both are inclusive, so they cut the records of that one instant.
    if (start > end) {
        PlainMessageBox(this, QMessageBox::Critical, QString(), main.GetLangText(QStringLiteral("History"), 33));
        return;
    }
    main.ClearView();
    main.rvMainLog->Format();
    for (QGroupBox* g : {gbSource, gbObject, gbPeriod})
        g->setEnabled(false);
    btDelete->hide();
    btCancel->hide();
    lbPleaseWait->show();
    // The inputs are read here and handed over as values, so the worker has no need to touch a
    // widget.
    const int kind = GetCutObjectKind();
    // For events the thread builds its paths from the history folder alone; this source and the
    // empty name play no part in them.
    const QString source = kind == hlEvents ? QStringLiteral(";sys") : cbCutLogSource->currentText();
    const QString name = kind == hlEvents ? QString() : cbeCutLogName->currentText();
    main.DisableControls();
    thread = new TCutLogThread(kind, name, source, start, end, main.HistoryFolder, this);
    // With the dialog as context object the handler runs on the dialog's thread and may use
    // widgets. Connecting before the start ensures that even a very short run is noticed.
    connect(thread, &QThread::finished, this, [this] { CutLogThreadTerminate(); });
    thread->start();
}

// Returns at once; the thread pointer stays set until the finished handler has run.
void TfDeleteLog::RequestStop()
{
    if (thread)
        thread->requestInterruption();
}

void TfDeleteLog::StopAndWait()
{
    if (!thread)
        return;
    // The request is honoured only between month files, so the wait can last for a whole rewrite
    // plus the final pictures flush. The finished handler is queued to this thread, so thread is
    // still set when the wait returns.
    thread->requestInterruption();
    thread->wait();
}

void TfDeleteLog::CutLogThreadTerminate()
{
    // The object may still have events to deliver, so it is deleted later from the event loop;
    // clearing the pointer at once allows the next run.
    thread->deleteLater();
    thread = nullptr;
    if (main.ClosePending) {
        // The window is closing: no report, no new view.
        ResetInputs();
        reject();
        main.close();
        return;
    }
    main.EnableControls();
    // The box belongs to the main window because this dialog closes just below. open() does not
    // block, so the remaining steps run while the message is showing, and the box deletes itself
    // when closed.
    auto* box = new QMessageBox(QMessageBox::Information, QString(), main.GetLangText(QStringLiteral("History"), 35),
                                QMessageBox::Ok, &main);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    ResetInputs();
    accept();
    // Comes last, to refill the view that has been empty since the run began.
    main.btApplyClick();
}

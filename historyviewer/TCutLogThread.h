#pragma once
#include "client/chat/files/HistorySystemFiles.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <vector>

// Cuts a period of one channel's, one user's or the events' history out of the month files and
// the pictures those records refer to out of the pictures files, and reports every cut to the
// client in <account>/System/clearing_changes.hvlcc. Runs on a worker thread of its own.
class TCutLogThread : public QThread {
    Q_OBJECT
public:
    // kind: 0 channel, 1 user, 2 events; start and end are inclusive bounds.
    TCutLogThread(int kind, const QString& name, const QString& source, double start, double end,
                  const QString& historyFolder, QObject* parent = nullptr);

    // The whole run, also callable on the calling thread.
    void Execute();
    // What the run cut (also when no clearing-changes file was written, as for the events).
    const std::vector<sClearingChange>& Changes() const { return changes; }

    // Cuts the records from the first at or after start up to the first after end out of one
    // month file, under the client's append lock. Only a cut that was written is reported.
    void CutMonthFile(const QString& path, int monthIndex);
    void CutPicture(qint32 id, double time);
    void FlushImagesFile();

protected:
    void run() override { Execute(); }

private:
    QString ImagesPath(qint32 id, double time) const;

    int kind;
    QString name, source;
    double cutStart, cutEnd;
    QString hist;
    // The pictures file being cut: its path and the pictures still to take out of it.
    QString heldPath;
    struct sPendingPicture {
        qint32 id;
        qint32 month;
    };
    std::vector<sPendingPicture> heldPictures;
    std::vector<sClearingChange> changes;
};

// Adds entries to the account's clearing-changes file: a file the client has not applied yet
// keeps its entries and the new ones follow them. False when the file could not be written.
bool AppendClearingChanges(const QString& path, const std::vector<sClearingChange>& changes);

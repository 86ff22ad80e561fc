#pragma once
// Answers the program's file and folder choosers from a list while it lives: one answer per
// question, in order, and a cancel (the empty path) for every question after the last answer, so
// a dialog that stays open on a refused file ends instead of asking for ever. The questions asked
// are kept for the test to read.
#include <QList>
#include <QStringList>

#include "client/foundation/dialogs/Choosers.h"

class ChooserAnswers {
public:
    explicit ChooserAnswers(QStringList answers) : answers(std::move(answers))
    {
        testseams::SetFileChooserSeam([this](ChooserKind kind) {
            asked.append(kind);
            return next < this->answers.size() ? this->answers[next++] : QString();
        });
    }
    ~ChooserAnswers() { testseams::SetFileChooserSeam(nullptr); }
    ChooserAnswers(const ChooserAnswers&) = delete;
    ChooserAnswers& operator=(const ChooserAnswers&) = delete;

    // The kind of every question asked, cancelled ones included.
    QList<ChooserKind> asked;

private:
    QStringList answers;
    qsizetype next = 0;
};

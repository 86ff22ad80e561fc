#pragma once
// What every test program's main installs after InitGoogleTest: InstallTestListeners().
#include <QApplication>
#include <QMessageBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace testlisteners {

// A shuffled run names its order's seed, so that a failure that depends on the order can be run
// again in that order: with --gtest_brief gtest itself says nothing about it, and a program that
// dies never reaches its summary, so the seed is said before the first test.
class ShuffleSeedReport : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        if (!GTEST_FLAG_GET(shuffle))
            return;
        seed = unit.random_seed();
        if (GTEST_FLAG_GET(brief)) {
            std::printf("Test order shuffled with seed %d\n", seed);
            std::fflush(stdout);
        }
    }
    void OnTestIterationEnd(const ::testing::UnitTest& unit, int) override
    {
        if (GTEST_FLAG_GET(shuffle) && unit.Failed()) {
            std::printf("This order again: --gtest_shuffle --gtest_random_seed=%d\n", seed);
            std::fflush(stdout);
        }
    }
    int seed = 0;
};

// A test that opens a modal window and answers it from a timer waits in the window's own event
// loop, which has no deadline: an answer that never closes it (a fault in the code under test)
// would hold the program until the outer time limit kills it, saying nothing. One modal window
// that stays open this long fails the running test, named, and is closed so that the test ends.
class ModalDeadline : public ::testing::EmptyTestEventListener {
public:
    static constexpr int kLimitMs = 30000;

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!timer) {
            timer = std::make_unique<QTimer>();
            timer->setInterval(250);
            QObject::connect(timer.get(), &QTimer::timeout, [this] { check(); });
        }
        watched = nullptr;
        timer->start();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (timer)
            timer->stop();
    }
    void check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watched.data() || !modal) {
            watched = modal;
            since.start();
            return;
        }
        if (since.elapsed() < kLimitMs)
            return;
        ADD_FAILURE() << "A modal window stayed open " << kLimitMs / 1000 << " s without an answer: "
                      << modal->metaObject()->className() << " \"" << modal->windowTitle().toStdString() << "\""
                      << (qobject_cast<QMessageBox*>(modal)
                              ? " saying \"" + qobject_cast<QMessageBox*>(modal)->text().toStdString() + "\""
                              : std::string())
                      << "; it is closed now so that the test can end";
        watched = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    std::unique_ptr<QTimer> timer;
    QPointer<QWidget> watched;
    QElapsedTimer since;
};

}  // namespace testlisteners

inline void InstallTestListeners()
{
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new testlisteners::ShuffleSeedReport);
    listeners.Append(new testlisteners::ModalDeadline);
}

/*
 * Checks, for SIGTERM and then SIGINT, that a newly installed QuitOnSignal ends the running event
 * loop with status 0 and emits `received` once with that signal's number. A 10-second timer exits
 * with 1 and sets `timedOut` if the signal is never heard.
 */
#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(QuitOnSignal, EachSignalEndsTheEventLoop)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        QuitOnSignal quit;
        ASSERT_TRUE(quit.install());
        QSignalSpy received(&quit, &QuitOnSignal::received);
        bool timedOut = false;
        // The round's timers go with it: the give-up timer writes into this
        // frame.
        QObject roundTimers;
        QTimer::singleShot(0, &roundTimers, [signalNumber] { std::raise(signalNumber); });
        QTimer::singleShot(10'000, &roundTimers, [&timedOut] {
            timedOut = true;
            QApplication::exit(1);
        });
        EXPECT_EQ(QApplication::exec(), 0) << signalNumber;
        EXPECT_FALSE(timedOut);
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received.at(0).at(0).toInt(), signalNumber);
    }
}

} // namespace

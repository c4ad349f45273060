// A panel that starts after the program, as it often does at login, and one
// that ends while the program runs: the status item comes with the tray and
// goes with it, and the settings window's line for desktops without a tray
// follows. The X server of the test has no tray of its own; the tray is a
// stand-in that owns the tray selection.

#include "program/FakeTray.h"
#include "program/LaunchedProgram.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace launchedProgram;

bool hasStatusItem()
{
    const QSystemTrayIcon* item = PVAppDelegate::shareInstance().statusItem();
    return item != nullptr && item->isVisible();
}

[[noreturn]] void trayComesAndGoes()
{
    // The desktop's own answer: no tray yet.
    LaunchedProgram program(std::nullopt);
    Findings& findings = program.findings;
    findings.check(program.windowActive(), "without a tray the settings window did not show at the start");
    QLabel* note = program.content()->keepsRunningNote();
    findings.check(!hasStatusItem() && note->isVisible(), "a status item without a tray");

    for (int round = 1; round <= 2; ++round) {
        const std::string when = round == 1 ? "two seconds after the start" : "started again";
        QTest::qWait(2'000);
        auto tray = std::make_unique<FakeTray>();
        findings.check(tray->owns(), "the stand-in tray did not get the selection");
        findings.check(QTest::qWaitFor([&] { return hasStatusItem() && !note->isVisible(); }, kWaitMs),
                       "a tray " + when + ": no status item, or the no-tray line stays");
        // The item carries the menu.
        findings.check(hasStatusItem() && PVAppDelegate::shareInstance().statusItem()->contextMenu() ==
                                              PVAppDelegate::shareInstance().statusMenu(),
                       "the status item has no menu");
        tray.reset();
        findings.check(QTest::qWaitFor([&] { return !hasStatusItem() && note->isVisible(); }, kWaitMs),
                       "the tray went: the status item stays, or the no-tray line does not come back");
    }
    findings.finish();
}

TEST(TrayComesLate, ATrayStartedAfterTheProgramGetsTheStatusItemAndOneThatEndsTakesItAlong)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(trayComesAndGoes(), ::testing::ExitedWithCode(0), "");
}

} // namespace

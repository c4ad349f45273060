/*
 * Checks that the watcher, installed twice in SetUp, posts kPVWindowWillCloseNotification through
 * the default center only when a top-level window really closes, with that window as the object.
 * The observer collects each notice's object in `closed`, so each test compares that list with the
 * windows it closed, in order.
 */
#include "platform/PVWindowCloseWatcher.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Ignoring the close event makes close() return false, giving a refused close to check.
class RefusingWindow : public QWidget
{
  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class WindowClose : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        PVWindowCloseWatcher::install();
        PVWindowCloseWatcher::install(); // a second install adds no second watcher
        PVNotificationCenter::defaultCenter().addObserver(
            &observer, kPVWindowWillCloseNotification,
            [this](const PVNotification& n) { closed.push_back(n.object); });
    }

    QObject observer;
    std::vector<QObject*> closed;
};

TEST_F(WindowClose, ClosingATopLevelWindowPostsOnce)
{
    QWidget window;
    auto* child = new QLabel("child", &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Hiding a child widget is no window closing and must leave the list empty.
    child->hide();
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(window.close());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !closed.empty(); }, 10'000));
    QTest::qWait(20); // a second notice would come now
    // The wait above, followed by this exact match, proves a single notice for the window and none
    // for its child.
    EXPECT_EQ(closed, (std::vector<QObject*>{&window}));
}

TEST_F(WindowClose, EveryKindOfTopLevelWindowIsWatched)
{
    QDialog dialog;
    QWidget tool(nullptr, Qt::Tool);
    dialog.show();
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    tool.close();
    dialog.close();
    // The expected order is the order of the close calls, tool first.
    EXPECT_EQ(closed, (std::vector<QObject*>{&tool, &dialog}));
}

TEST_F(WindowClose, RefusedCloseAndPlainHidePostNothing)
{
    RefusingWindow refusing;
    QWidget hidden;
    refusing.show();
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&refusing));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    // The refused close, the short wait and the hides that follow together must post nothing.
    EXPECT_FALSE(refusing.close());
    QTest::qWait(20);
    refusing.hide();
    hidden.hide();
    EXPECT_TRUE(closed.empty());
}

} // namespace

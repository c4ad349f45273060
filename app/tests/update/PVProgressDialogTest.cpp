/*
 * Tests the update progress dialog: how far the bar view fills, the controller's whole-percent
 * text, the window's flags and cancel label, and cancelling during a live download. The bar test
 * draws a 200 by 12 view and scans its middle row for the theme's blue, so it checks the pixels
 * that are actually drawn. The dialog tests run on stepped timers, so the cancel button's guard
 * between actions does not depend on real time. The download test cancels by button or by Esc
 * against a stalling server reply and expects one response, a hidden window, a cancelled download
 * and no files left under tmp.
 */
#include "UpdateServerFixture.h"
#include "localisation/PVLocalizedStringManager.h"
#include "support/SteppedTimers.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVRoundButton.h"
#include "update/PVProgressView.h"
#include "update/PVProgressViewController.h"
#include "update/PVProgressWindow.h"
#include "update/PVProgressWindowController.h"

#include <QImage>
#include <QLabel>
#include <memory>

namespace {

bool isBlue(QRgb pixel)
{
    // Each channel may differ from the theme blue by up to 2, so a slightly shifted colour still
    // counts as the bar.
    const QColor blue = themeBlueColor();
    return qAbs(qRed(pixel) - blue.red()) <= 2 && qAbs(qGreen(pixel) - blue.green()) <= 2 &&
           qAbs(qBlue(pixel) - blue.blue()) <= 2;
}

// The columns of the bar view's middle row that show the bar's blue.
std::vector<int> blueColumns(double progress)
{
    PVProgressView view;
    view.resize(200, 12);
    view.setProgress(progress);
    const QImage image = view.grab().toImage();
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        // Only row 6, the middle row of the 12-pixel-high image, is scanned.
        if (isBlue(image.pixel(x, image.height() / 2))) {
            columns.push_back(x);
        }
    }
    return columns;
}

TEST(ProgressView, BarFillsTheInnerWidthByProgress)
{
    EXPECT_TRUE(blueColumns(0.0).empty());
    // A negative progress draws no bar, just as zero does.
    EXPECT_TRUE(blueColumns(-0.5).empty());

    const std::vector<int> full = blueColumns(1.0);
    ASSERT_FALSE(full.empty());
    // The full bar spans columns 2 to 197, which is 196 columns: the 200-pixel width less 2 on
    // each side.
    EXPECT_EQ(full.front(), 2);
    EXPECT_EQ(full.back(), 197);
    EXPECT_EQ(full.size(), 196u);

    const std::vector<int> half = blueColumns(0.5);
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half.front(), 2);
    // Half of 196 is 98 columns, from column 2 through column 99.
    EXPECT_EQ(half.back(), 2 + 98 - 1);

    PVProgressView view;
    view.resize(200, 12);
    view.setProgress(0.25);
    // 0.25 of the 196-pixel inner width is 49, and the height is 12 less 2 above and 2 below,
    // which gives 8.
    EXPECT_EQ(view.barRect(), QRectF(2, 2, 49, 8));
}

class ProgressDialog : public ::testing::Test
{
  protected:
    // The cancel button's half-second guard between actions runs on these.
    SteppedTimers timers;
};

TEST_F(ProgressDialog, ProgressShowsAsWholePercent)
{
    PVProgressWindowController controller;
    const struct
    {
        double progress;
        const char* text;
    } cases[] = {{0.426, "43%"}, {0.0, "0%"}, {1.0, "100%"}, {0.999, "100%"}, {0.004, "0%"}, {0.5 / 0.8, "63%"}};
    for (const auto& c : cases) {
        controller.setProgress(c.progress);
        // The controller keeps the exact value it was given, and only the text is rounded.
        EXPECT_EQ(controller.progress(), c.progress);
        PVProgressViewController* content = controller.window()->contentViewController();
        EXPECT_EQ(content->progressTextField()->text().toStdString(), c.text);
        EXPECT_EQ(content->progressView()->progress(), c.progress);
    }
}

TEST_F(ProgressDialog, ShowsAboveOtherWindowsWithALocalisedCancelButton)
{
    PVProgressWindowController controller;
    controller.showWithComplete({});
    PVProgressWindow* window = controller.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->movableByWindowBackground());
    PVProgressViewController* content = window->contentViewController();
    const PVLocalizedStringManager& strings = PVLocalizedStringManager::sharedInstance();
    EXPECT_EQ(content->cancelButton()->label()->text(), strings.localizedStringAtKey("PV013"));
    EXPECT_FALSE(content->titleTextField()->text().isEmpty());

    controller.dismiss();
    EXPECT_FALSE(window->isVisible());
}

// Cancelled by its button or by Esc, as every dialog of the desktop is.
class ProgressDialogDownload : public UpdateServerFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ProgressDialogDownload, CancelAnswersOnceWithOneClosesTheDialogAndCancelsTheDownload)
{
    // true cancels with Esc and false with the cancel button, as the suite's names at the end
    // show.
    const bool byEscape = GetParam();
    SteppedTimers timers;
    server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(1'000'000, 'b'), 8192));
    PVNetworkAPI& api = PVNetworkAPI::sharedInstance();

    // Owned as the help page owns it: the response lets go of the dialog.
    auto dialog = std::make_unique<PVProgressWindowController>();
    // The QPointer becomes null if the response's reset destroys the window, which the press loop
    // and the final check both allow for.
    QPointer<PVProgressWindow> window = dialog->window();
    std::vector<std::pair<PVProgressWindowController*, int>> responses;
    // The raw address is kept because the unique_ptr is empty once the response has run.
    PVProgressWindowController* const shown = dialog.get();
    dialog->showWithComplete([&](PVProgressWindowController* controller, int code) {
        responses.emplace_back(controller, code);
        if (code == PVProgressWindowController::kResponseCancel) {
            api.cancelDownload();
        }
        // The controller is destroyed from inside its own response, so the progress callback below
        // has to check for null first.
        dialog.reset();
    });

    DownloadOutcome outcome;
    api.downloadFromURL(
        server.baseAddress() + "/big.zip", {},
        [&](qint64 completed, qint64 total) {
            outcome.lastCompleted = completed;
            // An unknown or zero total is skipped, which avoids a division by zero.
            if (dialog != nullptr && total > 0) {
                dialog->setProgress(double(completed) / double(total));
            }
        },
        [&](const PVDownloadResponse&, const QString& path, const std::optional<PVNetworkError>& error) {
            ++outcome.calls;
            outcome.path = path;
            outcome.error = error;
        });
    // Cancelling only after the server has seen the request makes it hit a running download, and
    // an active window is needed for Esc to reach it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requestedPaths().contains("/big.zip"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(outcome.calls, 0);

    PVRoundButton* cancel = window->contentViewController()->cancelButton();
    // The second press lands inside the cancel guard, because the stepped timers are never
    // advanced, so it must not produce a second response.
    for (int press = 0; press < 2 && window != nullptr; ++press) {
        if (byEscape) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(10, 10));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, kWaitMs));
    // The short wait gives a stray second response or callback time to show up before the counts
    // are checked.
    QTest::qWait(50);

    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].first, shown);
    EXPECT_EQ(responses[0].second, 1);
    EXPECT_TRUE(window == nullptr || !window->isVisible());
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, -999);
    // An empty string means the cancelled download left no file behind.
    EXPECT_EQ(filesUnderTmp(), "");
}

INSTANTIATE_TEST_SUITE_P(ByButtonOrEscape, ProgressDialogDownload, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Escape" : "Button");
                         });

} // namespace

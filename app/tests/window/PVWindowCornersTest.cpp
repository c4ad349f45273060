// The rounded frame of the program's own windows (the settings window, the
// alerts, the tutorial) as the X server shows it: the four corners are drawn
// alike, so none shows a border that stops short of its arc.

#include "support/WidgetShots.h"
#include "ui/base/PVWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

/// A window whose content is white, so the border's pixels stand out.
class WhiteWindow : public PVWindow
{
  public:
    explicit WhiteWindow(const QSize& size)
    {
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, Qt::white);
        content->setPalette(palette);
        setContentView(content);
        setFixedSize(size);
    }
};

// The corner box of `corner` (0 top left, 1 top right, 2 bottom left, 3
// bottom right) turned into the top-left orientation.
QImage cornerAsTopLeft(const QImage& window, int corner, int side)
{
    const bool right = corner == 1 || corner == 3;
    const bool bottom = corner >= 2;
    const QImage box = window.copy(right ? window.width() - side : 0, bottom ? window.height() - side : 0, side, side);
    return box.mirrored(right, bottom);
}

TEST(WindowCorners, EveryCornerOfTheAlertAndTheSettingsWindowShowsTheSameWholeBorder)
{
    // The alert's width and a height it has, and the settings window's size.
    for (const QSize size : {QSize(256, 146), QSize(256, 163), QSize(640, 520)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        WhiteWindow window(size);
        window.centerOnMainScreen();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QImage shot;
        // Once the window is drawn (its middle white) on the screen; up to
        // ten seconds on a loaded machine.
        for (int tries = 0; tries < 400; ++tries) {
            shot = grabScreen().copy(window.geometry());
            if (shot.pixelColor(shot.rect().center()) == QColor(Qt::white)) {
                break;
            }
            QTest::qWait(25);
        }
        keepShot(shot, QStringLiteral("window-corners-%1x%2").arg(size.width()).arg(size.height()));
        ASSERT_EQ(shot.size(), size);

        constexpr int kSide = 14; // the radius of 10 and some straight border
        const QImage topLeft = cornerAsTopLeft(shot, 0, kSide);
        for (int corner = 1; corner < 4; ++corner) {
            const QImage other = cornerAsTopLeft(shot, corner, kSide);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    EXPECT_TRUE(sameColor(topLeft.pixelColor(x, y), other.pixelColor(x, y), 24))
                        << "corner " << corner << " at (" << x << ", " << y << "): top left "
                        << describe(topLeft.pixelColor(x, y)) << ", here " << describe(other.pixelColor(x, y));
                }
            }
        }
        window.close();
    }
}

} // namespace

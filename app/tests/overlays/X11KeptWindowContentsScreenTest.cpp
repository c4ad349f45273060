#include "overlays/PVOverlayWindow.h"
#include "platform/X11KeptWindowContents.h"

#include "PatternWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

/// Counts the times the X server told the window it must be drawn again
/// (each one a wake-up of the program and the window's pixels sent anew).
class ExposeCount : public QObject
{
  public:
    int exposes = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        exposes += event->type() == QEvent::Expose ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(KeptWindowContents, OverlayMovingAcrossAWindowNeverHasItDrawnAgain)
{
    X11KeptWindowContents::install();
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(300, 200, 500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ExposeCount count;
    window.windowHandle()->installEventFilter(&count);

    // The presenter's pointer image crossing the window, frame by frame,
    // and going away.
    PVOverlayWindow overlay;
    overlay.setGeometry(QGuiApplication::primaryScreen()->geometry());
    overlay.show();
    for (int x = 250; x <= 850; x += 40) {
        overlay.changeImageView([&] {
            overlay.imageView()->setGeometry(x, 350, 70, 70);
            overlay.imageView()->setImage(solidImage({70, 70}, Qt::red));
        });
        QTest::qWait(20);
    }
    overlay.close();
    settle();
    EXPECT_EQ(count.exposes, 0) << "told to draw where the overlay uncovered it";
}

} // namespace

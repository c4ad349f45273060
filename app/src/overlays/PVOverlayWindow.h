#pragma once

// One overlay on one screen: an image in a frame placed in the screen's
// area (window coordinates: points, origin at the screen's top left), seen
// where the image covers pixels, and only on that screen. The pointer and
// magnifier overlays are this window.
//
// The X server shows it through a window of the image's own size whose
// picture it keeps (X11OverlayWindow), cut to the pixels the image covers
// and to the screen: without a compositor the uncovered part of a window
// shows black. When only the frame moves, as the presenter moves the
// overlay, the server is asked one thing: to move that window; the picture
// goes to the server again only when the image or its size changes.

#include "platform/X11OverlayWindow.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <functional>

/// The frame of the overlay's image: the image keeps its natural size, or is
/// scaled down proportionally to fit, never up, centred in the frame.
class PVOverlayImageView
{
  public:
    const QImage& image() const { return image_; }
    void setImage(const QImage& image) { image_ = image; }

    /// In the window's coordinates.
    QRect geometry() const { return geometry_; }
    void setGeometry(const QRect& geometry) { geometry_ = geometry; }
    void setGeometry(int x, int y, int width, int height) { geometry_ = QRect(x, y, width, height); }
    QPoint pos() const { return geometry_.topLeft(); }
    QSize size() const { return geometry_.size(); }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void hide() { visible_ = false; }

    /// Where the image is drawn, in the frame's coordinates.
    QRectF imageRect() const;

  private:
    QImage image_;
    QRect geometry_;
    bool visible_ = true;
};

class PVOverlayWindow
{
  public:
    PVOverlayWindow() = default;
    virtual ~PVOverlayWindow() = default;
    PVOverlayWindow(const PVOverlayWindow&) = delete;
    PVOverlayWindow& operator=(const PVOverlayWindow&) = delete;

    PVOverlayImageView* imageView() { return &imageView_; }
    const PVOverlayImageView* imageView() const { return &imageView_; }

    /// The screen's area in Qt's global coordinates (points), and the
    /// screen's pixels per point.
    void setGeometry(const QRect& area, double pixelRatio = 1.0);
    QRect geometry() const { return geometry_; }
    QRect rect() const { return QRect(QPoint(0, 0), geometry_.size()); }
    double pixelRatio() const { return pixelRatio_; }

    /// On the screen from now on (shown where the image covers pixels), or
    /// off it for good.
    void show();
    void close();
    bool isVisible() const { return shown_; }

    /// Cuts the window to the pixels of the image view's image that are not
    /// fully transparent and shows it so; a hidden view or one without image
    /// leaves nothing of the window on screen.
    void shapeToImage();
    /// Runs `change`, which moves, hides or gives a new image to the image
    /// view, then shows the result (shapeToImage).
    void changeImageView(const std::function<void()>& change);
    /// The area of the window on screen now, in window coordinates (empty
    /// for none).
    const QRegion& shape() const { return shape_; }

    /// The window of the X display that shows it.
    const X11OverlayWindow& nativeWindow() const { return native_; }

  private:
    /// The image at the pixels it is shown with, and its covered pixels.
    void drawPicture(const QImage& image, const QRectF& rect);

    PVOverlayImageView imageView_;
    QRect geometry_;
    double pixelRatio_ = 1.0;
    bool shown_ = false;
    QRegion shape_;
    // The last image drawn: its key and the pixels it was drawn into (in
    // window pixels), its picture and what of it is covered, in the
    // picture's pixels and in the frame's points. The frame moves far more
    // often than the image or its size change.
    qint64 drawnKey_ = 0;
    QRect drawnPixels_;
    QSizeF drawnPoints_;
    QImage picture_;
    QRegion pictureCovered_;
    QRegion pointsCovered_;
    X11OverlayWindow native_;
};

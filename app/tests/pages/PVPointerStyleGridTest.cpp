/*
 * Tests the pointer-style page: the five-column grid of style tiles, how large each tile draws its
 * picture at each pointer size level, the border that marks selection, hover and press, choosing a
 * style, importing a picture through the open panel, and deleting custom styles. Most tests run on
 * the PointerStylePage fixture. They open the page, set style records as (id, pointer tag, image
 * name), click tiles and answer the fake panel. Then they read back the chosen id, the selected
 * tiles, the style ids in order and the count of style-change notifications in styleChanges. The
 * helpers at the top write test pictures. The last test drives the real Qt open panel through its
 * QFileDialog.
 */
#include "PointerStyleFixture.h"
#include "localisation/PVCSVParser.h"
#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVUnbreakableText.h"
#include "platform/PVImageView.h"
#include "platform/PVQtOpenPanel.h"
#include "settings/PVPointerImageFile.h"
#include "support/AlertAnswer.h"
#include "support/FifoWatch.h"
#include "support/LogCapture.h"
#include "support/PeakGrowth.h"
#include "support/ReadOnlyFolder.h"
#include "support/StartedSettings.h"
#include "support/WidgetShots.h"
#include "ui/alert/PVPointerImportAlert.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFlippedView.h"
#include "ui/controls/PVPointerStyleGridLayout.h"
#include "ui/controls/PVRoundButton.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// Image name of the import tile's record, which the records here give pointer tag 2. In these
// tests, clicking that tile (id 5) opens the chooser instead of choosing a style.
const QString kImport = "pointer_import_tile";

/// A small picture file of `color` at `path`.
void writePicture(const QString& path, const QColor& color)
{
    // The picture is 24 x 24, so a stored copy is expected at that size, with pixel (12, 12)
    // inside the fill.
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(color);
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // unless it checks for fatal failures.
    ASSERT_TRUE(picture.save(path, "PNG"));
}

/// The picture stored as `name` in the document folder; null unless it is
/// a PNG.
QImage storedPicture(const QString& name)
{
    // QImageReader probes the file's content, so a stored name with no extension still reads as
    // png. Any other format, or an unreadable file, gives a null image, and the size checks on it
    // then fail.
    QImageReader reader(PVFilePathManager::filePath(name));
    return reader.format() == "png" ? reader.read() : QImage();
}

/// A PNG of `width` x `height` transparent pixels (8-bit RGBA), deflated a
/// row at a time: 5,600 x 5,600 pixels make a file of about 130 KB, and
/// making it never holds the 125 MB of the decoded picture.
void writeBlankPng(const QString& path, int width, int height)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // PNG stores every length and size as four bytes, most significant first.
    const auto bigEndian = [](quint32 value) {
        const quint32 stored = qToBigEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored);
    };
    // A chunk is the data length, then the four-letter type and the data, then a CRC-32 over the
    // type and the data only, not the length.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        const uLong check = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()));
        file.write(bigEndian(static_cast<quint32>(data.size())) + body + bigEndian(static_cast<quint32>(check)));
    };
    // The eight-byte PNG signature, which every PNG file begins with.
    file.write("\x89PNG\r\n\x1a\n", 8);
    // 8 bits a sample, RGBA, not interlaced.
    chunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5));
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, Z_DEFAULT_COMPRESSION), Z_OK);
    // Each scanline is a filter byte of 0 (no filter) followed by 4 zero bytes per pixel, which is
    // transparent black. For 5,600 pixels that is 22,401 bytes. The multiply happens in qsizetype,
    // not int.
    QByteArray row(1 + 4 * qsizetype{width}, '\0'); // the filter byte, then the pixels
    QByteArray deflated;
    // A 64 KiB output buffer that is reused for every call and appended to deflated after each
    // one.
    std::vector<Bytef> out(1 << 16);
    // The same all-zero row is fed for every y. Only one row and the compressed bytes are ever
    // held, never the 5,600 x 22,401 bytes of raw scanlines.
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        // A completely filled output buffer means deflate may have more to give, so the loop
        // drains until some room is left over.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            // Only the last row uses Z_FINISH, which ends the stream and flushes its final block.
            // Earlier rows let zlib keep input pending.
            deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(reinterpret_cast<const char*>(out.data()),
                            static_cast<qsizetype>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    // Frees zlib's internal state. The compressed bytes are already held in deflated.
    deflateEnd(&stream);
    // The whole compressed stream goes into a single IDAT chunk, and IEND with no data closes the
    // file.
    chunk("IDAT", deflated);
    chunk("IEND", {});
}

TEST_F(PointerStylePage, TilesFillFiveColumnsAndTheLastStylePinsTheDocumentHeight)
{
    // Each case lists records as (id, pointer tag, image name). The built-in styles here carry tag
    // 0, the pictures tag 1, and the import tile tag 2.
    const struct
    {
        const char* name;
        std::vector<std::tuple<quint64, quint64, QString>> records;
    } cases[] = {
        {"two built-in styles and the import tile",
         {{1, 0, "pointer_red_dot"}, {2, 0, "pointer_green_dot"}, {3, 2, kImport}}},
        {"seven styles",
         {{1, 0, "pointer_red_dot"},
          {2, 0, "pointer_green_dot"},
          {3, 0, "pointer_blue_ring"},
          {4, 0, "pointer_yellow_spot"},
          {5, 1, "a.png"},
          {6, 1, "b.png"},
          {7, 2, kImport}}},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clicking tab 0 and then tab 1 shows the style page again with the records just set.
        setStyleRecords(c.records);
        clickTab(0);
        clickTab(1);
        const int count = static_cast<int>(c.records.size());
        const QList<PVPointStyleItem*> all = tiles();
        // The grid always keeps at least five tiles. With three records there are five tiles, and
        // the last two are hidden.
        ASSERT_EQ(all.size(), std::max(count, 5));
        const int width = page->pointerStyleList()->flippedView()->width();
        // The expected side comes from the layout's own formula for the view's current width. The
        // comparison allows 1 px for rounding.
        const double side = PVPointerStyleGridLayout::tileSide(width);
        for (int i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect tile = all[i]->geometry();
            EXPECT_EQ(all[i]->isHidden(), i >= count);
            EXPECT_EQ(tile.width(), tile.height()) << "square";
            EXPECT_NEAR(tile.width(), side, 1.0);
            // Index to cell: i = 7 gives column 2, row 1.
            const int column = i % 5;
            const int row = i / 5;
            if (column == 0) {
                // The first column sits 18 px in. Each later tile starts 28 px after the previous
                // tile's right edge. QRect::right() is left + width - 1, hence the extra 1.
                EXPECT_EQ(tile.left(), 18);
            } else {
                EXPECT_NEAR(tile.left() - all[i - 1]->geometry().right() - 1, 28, 1) << "28 after the previous";
                EXPECT_EQ(tile.width(), all[i - 1]->width());
            }
            if (column == 4) {
                // The fifth column ends 18 px from the view's right edge, mirroring the left
                // margin.
                EXPECT_NEAR(width - tile.right() - 1, 18, 1);
            }
            if (row == 0) {
                // The first row starts 14 px down. A later row starts 5 px below the column-4 tile
                // of the row above, which for i = 6 is index 4.
                EXPECT_EQ(tile.top(), 14);
            } else {
                const QRect above = all[(row - 1) * 5 + 4]->geometry();
                EXPECT_NEAR(tile.top() - above.bottom() - 1, 5, 1) << "under the column-4 tile above";
            }
            // Hidden padding tiles have no record, so only record-backed tiles are matched against
            // their id and tag.
            if (i < count) {
                EXPECT_EQ(all[i]->tagInteger(), std::get<0>(c.records[i]));
                EXPECT_EQ(all[i]->pointerTag(), std::get<1>(c.records[i]));
            }
        }
        // The view's height follows the last record's tile, not a hidden padding tile: its bottom
        // + 1 + 7. With three records that is index 2, in row 0.
        const QRect last = all[count - 1]->geometry();
        EXPECT_EQ(page->pointerStyleList()->flippedView()->height(), last.bottom() + 1 + 7);
    }
}

TEST_F(PointerStylePage, TheImageTakesItsShareOfTheRoomInsideTheTileByPointerSizeLevel)
{
    openOnPage();
    const struct
    {
        quint64 level;
        double share;
    } cases[] = {{0, 0.5}, {1, 0.75}, {2, 1.0}, {3, 1.0}, {99, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        page->pointerStyleList()->setImageSize(c.level);
        for (PVPointStyleItem* tile : tiles()) {
            EXPECT_EQ(tile->imageSize(), c.level);
            const QRect image = tile->imageView()->geometry();
            // The room is the tile's width minus the inset on both sides. For example, a tile 100
            // wide with an inset of 10 leaves 80, so level 1 expects 60.
            EXPECT_NEAR(image.width(), (tile->width() - 2 * PVPointStyleItem::imageInset()) * c.share, 1.0);
            EXPECT_EQ(image.width(), image.height());
            EXPECT_NEAR(image.center().x(), tile->rect().center().x(), 1.0) << "centred";
            EXPECT_NEAR(image.center().y(), tile->rect().center().y(), 1.0);
        }
    }
    // The level reaches tiles made later, by the grid's reload.
    page->setPointerStyles(app.styles.allPointerStyles());
    EXPECT_EQ(tiles().first()->imageSize(), 99u);
}

// Every tile drawn with the thick border of a selected (or pressed) tile, at
// each pointer size: each pixel of its picture, drawn where the tile draws
// it over the page's white, shows on screen as it is, neither under the
// border nor cut off by the rounded corners.
TEST_F(PointerStylePage, EachPictureShowsWhollyInsideItsTileAtEverySize)
{
    openOnPage();
    for (const quint64 level : {0u, 1u, 2u, 99u}) {
        SCOPED_TRACE(level);
        page->pointerStyleList()->setImageSize(level);
        for (PVPointStyleItem* tile : tiles()) {
            // Selecting every visible tile makes each one draw the thick border, the case that
            // takes the most room from the picture.
            tile->setSelected(!tile->isHidden());
        }
        // One window shot per level. The name labels the saved picture.
        const QImage shot = grabWidget(main->window(), QStringLiteral("tiles-at-size-%1").arg(level));
        for (PVPointStyleItem* tile : tiles()) {
            if (tile->isHidden()) {
                continue;
            }
            SCOPED_TRACE(tile->tagInteger());
            PVImageView* view = tile->imageView();
            ASSERT_FALSE(view->image().isNull());
            // Repeats the image view's own drawing, the image scaled smoothly into imageRect, over
            // the background given.
            const auto draw = [view](QColor background) {
                QImage drawn(view->size(), QImage::Format_ARGB32);
                drawn.fill(background);
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(view->imageRect(), view->image());
                return drawn;
            };
            // Over transparent, alpha tells which pixels belong to the picture. Over white, the
            // colours show what the page should show there.
            const QImage picture = draw(Qt::transparent);
            const QImage onWhite = draw(Qt::white);
            // The shot is of the whole window, so each view pixel is looked up at the view's
            // origin in window coordinates.
            const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
            int pixels = 0;
            int hidden = 0;
            // Soft edges too: on the page they blend with the same white.
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    // Pixels with alpha of 32 or more out of 255 count as the picture. Fainter
                    // edge pixels are left out of the check.
                    if (qAlpha(picture.pixel(x, y)) >= 32) {
                        ++pixels;
                        // A pixel counts as hidden when the window shows a colour outside a
                        // tolerance of 24 from the expected colour over white.
                        hidden += sameColor(shot.pixelColor(origin + QPoint(x, y)), onWhite.pixelColor(x, y), 24) ? 0 : 1;
                    }
                }
            }
            // At least one pixel must be checked, so an empty picture cannot pass by default.
            EXPECT_GT(pixels, 0);
            EXPECT_EQ(hidden, 0) << "of " << pixels << " pixels of the picture";
        }
    }
}

TEST_F(PointerStylePage, TheBorderShowsSelectionHoverAndPress)
{
    openOnPage();
    // The tile of style id 2, which these cases never choose, so clicking plays no part.
    PVPointStyleItem* tile = tileOf(2);
    ASSERT_NE(tile, nullptr);
    const struct
    {
        bool selected, down, inside;
        QColor color;
        double width;
    } cases[] = {
        {true, false, false, themeBlueColor(), 3.0},
        {false, true, true, themeBlueColor(), 3.0},
        {false, true, false, themeBlueHighlightedColor(), 1.0},
        {false, false, true, themeBlueHighlightedColor(), 1.0},
        {false, false, false, Qt::transparent, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.down << c.inside);
        tile->setSelected(c.selected);
        tile->setMouseDown(c.down);
        tile->setMouseIn(c.inside);
        // The window shot is cropped to the tile's rectangle, so the x values below are counted
        // from the tile's left edge.
        const QImage shot = grabWidget(tile->window()).copy(QRect(tile->mapTo(tile->window(), QPoint()), tile->size()));
        EXPECT_EQ(tile->borderView()->borderColor(), c.color);
        if (c.width > 0) {
            EXPECT_EQ(tile->borderView()->borderWidth(), c.width);
        }
        // The left edge half way down: border colour inside the width,
        // the page's white beyond it.
        const int y = tile->height() / 2;
        // For the 3-px border, x = 1 lies inside it and x = 4 is past it on white. For the 1-px
        // border, x = 0 is the line and x = 2 is white. The thin line gets the looser tolerance of
        // 40.
        if (c.width == 3.0) {
            EXPECT_TRUE(sameColor(shot.pixelColor(1, y), c.color, 12)) << describe(shot.pixelColor(1, y));
            EXPECT_EQ(shot.pixelColor(4, y), QColor(Qt::white));
        } else if (c.width == 1.0) {
            EXPECT_TRUE(sameColor(shot.pixelColor(0, y), c.color, 40)) << describe(shot.pixelColor(0, y));
            EXPECT_EQ(shot.pixelColor(2, y), QColor(Qt::white));
        } else {
            EXPECT_EQ(shot.pixelColor(0, y), QColor(Qt::white));
        }
    }
    // Releasing the press keeps it from ruling the border colour in the hover checks below.
    tile->setMouseDown(false);

    // Hovering with the real pointer: the thin border, then none again.
    QTest::mouseMove(tile, tile->rect().center());
    // qWaitFor keeps processing events until the condition holds or its timeout passes, so the
    // real mouse-move events get delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->borderView()->borderColor() == themeBlueHighlightedColor(); }));
    // Moving the pointer onto the OK button takes it off the tile, which must drop back to no
    // border.
    QTest::mouseMove(main->okButton(), QPoint(1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->borderView()->borderColor() == QColor(Qt::transparent); }));
}

TEST_F(PointerStylePage, ClickingAStyleMakesItTheDevicesAndTellsTheOverlaysOnce)
{
    openOnPage();
    // On opening, style 1 is chosen and its tile alone is selected.
    EXPECT_EQ(chosenId(), 1u);
    EXPECT_EQ(selectedTiles(), (std::vector<quint64>{1}));
    click(tileOf(3));
    EXPECT_EQ(chosenId(), 3u);
    EXPECT_EQ(selectedTiles(), (std::vector<quint64>{3}));
    // Exactly one change notification, and the panel never opened, because tile 3 is an ordinary
    // style.
    EXPECT_EQ(styleChanges, 1);
    EXPECT_EQ(panel.shown, 0);
    // The selected tile's border is drawn in the window, the pointer over
    // it or not.
    PVPointStyleItem* tile = tileOf(3);
    const QImage shot = grabWidget(controller->window(), "pointer-style-selected");
    // x = 1 halfway down lies inside the 3-px border of the selected tile.
    const QColor edge = shot.pixelColor(tile->mapTo(controller->window(), QPoint(1, tile->height() / 2)));
    EXPECT_TRUE(sameColor(edge, themeBlueColor(), 12)) << describe(edge);
}

TEST_F(PointerStylePage, CancellingTheChooserLeavesTheChosenStyle)
{
    openOnPage();
    // Style 2 is chosen first and the counter reset, so the checks below show that the cancel left
    // this choice untouched.
    click(tileOf(2));
    styleChanges = 0;
    click(tileOf(5));
    ASSERT_EQ(panel.shown, 1);
    // The chooser offers jpg, jpeg and png, allows several files, and is parented to the page.
    EXPECT_EQ(panel.lastOptions.allowedFileTypes, (QStringList{"jpg", "jpeg", "png"}));
    EXPECT_TRUE(panel.lastOptions.allowsMultipleSelection);
    EXPECT_EQ(panel.lastParent, page);
    // An answer of nullopt is how the fake panel reports Cancel.
    panel.answer(std::nullopt);
    EXPECT_EQ(chosenId(), 2u);
    EXPECT_EQ(selectedTiles(), (std::vector<quint64>{2}));
    // The import tile stays last and no style is added.
    EXPECT_EQ(styleIds(), (std::vector<quint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(styleChanges, 0);

    // OK with no file is a cancel too.
    click(tileOf(5));
    panel.answer(QStringList());
    EXPECT_EQ(chosenId(), 2u);
    EXPECT_EQ(styleIds(), (std::vector<quint64>{1, 2, 3, 4, 5}));
}

TEST_F(PointerStylePage, ImportingStoresTheFirstFileAsANewSelectedCustomStyle)
{
    QTemporaryDir source;
    const QString first = source.filePath("first.png");
    const QString second = source.filePath("second.jpg");
    writePicture(first, Qt::magenta);
    writePicture(second, Qt::cyan);
    openOnPage();
    LogCapture log;
    click(tileOf(5));
    // Both files are picked. Only the first is imported, and a Warn line records that the rest
    // were dropped.
    panel.answer(QStringList{first, second});

    EXPECT_TRUE(log.contains(DXLogLevelWarn, "You choosed too many files! Only the first file will be used."));
    // The new style gets id 6 and sits before the import tile 5, which stays last.
    EXPECT_EQ(styleIds(), (std::vector<quint64>{1, 2, 3, 4, 6, 5}));
    // Index 4 is the fifth style, the one just added before the import tile.
    const PVPointerStyle& added = app.styles.allPointerStyles()[4];
    EXPECT_EQ(added.pointerTag(), 1u);
    EXPECT_EQ(chosenId(), 6u);
    EXPECT_EQ(selectedTiles(), (std::vector<quint64>{6}));
    EXPECT_EQ(styleChanges, 1);
    // A time-stamped name without extension, holding the first file's
    // picture as a PNG.
    EXPECT_TRUE(QRegularExpression("^\\d{17}_[ \\d]{4}$").match(added.imageName()).hasMatch())
        << added.imageName().toStdString();
    // The stored file is read by content, so it must really be a PNG even though its name has no
    // extension.
    const QImage stored = storedPicture(added.imageName());
    EXPECT_EQ(stored.size(), QSize(24, 24));
    EXPECT_EQ(stored.pixelColor(12, 12), QColor(Qt::magenta));
    ASSERT_NE(tileOf(6), nullptr);
    EXPECT_EQ(tileOf(6)->imageView()->image().pixelColor(12, 12), QColor(Qt::magenta));
    // Five tiles from before plus the new one, so with six records none is hidden.
    EXPECT_EQ(tiles().size(), 6);
}

// An image chosen for a pointer is stored in the document folder as a PNG
// no larger than a pointer is drawn: an ordinary photo is taken, read scaled
// rather than decoded whole. One that cannot be taken (too large to decode,
// no image, no regular file, or a folder that takes no file) adds nothing:
// an alert tells the user why in their language, the file's name as plain
// text, and a Warn line is logged.
TEST_F(PointerStylePage, AnImportStoresAPointerSizedPngOrTellsTheUserWhy)
{
    QTemporaryDir source;
    // Full path of a test file inside the temporary source folder.
    const auto path = [&source](const char* name) { return source.filePath(QString::fromUtf8(name)); };
    writePicture(path("small.png"), Qt::magenta);
    {
        // A 12-megapixel photo, red on the left, blue on the right.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QPainter(&photo).fillRect(2000, 0, 2000, 3000, Qt::blue);
        ASSERT_TRUE(photo.save(path("photo.jpg"), "JPEG", 90));
        // A camera held upright stores the picture on its side, and says so.
        QImage sideways(40, 20, QImage::Format_RGB32);
        sideways.fill(Qt::green);
        QImageWriter upright(path("upright.jpg"), "jpeg");
        // The JPEG carries a rotate-90 orientation, so the stored picture must come out 20 x 40,
        // not 40 x 20.
        upright.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(upright.write(sideways));
        // A PNG cut short: its header names a size, half its pixels are gone.
        QImage noise(64, 64, QImage::Format_RGB32);
        // Random pixels hardly compress, so cutting the bytes in half leaves image data really
        // missing.
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                noise.setPixel(x, y, QRandomGenerator::global()->generate());
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "PNG"));
        writeBytes(path("cut.png"), png.left(png.size() / 2));
    }
    // 5600 x 5600 is 31.36 megapixels, above the 16-megapixel bound in the alert. Decoded as RGBA
    // it would take about 125 MB.
    writeBlankPng(path("huge.png"), 5600, 5600);
    // Past the byte bound: a picture and a long, sparse tail.
    writePicture(path("long file.png"), Qt::cyan);
    // One byte past kMostFileBytes, while the start of the file is still a valid picture.
    ASSERT_TRUE(QFile::resize(path("long file.png"), PVPointerImageFile::kMostFileBytes + 1));
    // The name holds a %2 and angle-bracket tags, to show the alert puts the name in as plain text
    // and not as a placeholder or markup.
    writeBytes(path("notes %2 <b>x<i>.png"), "not a picture");
    // A named pipe. The check at the end asserts it was never opened; opening a FIFO to read would
    // wait for a writer.
    FifoWatch fifo(path("fifo.png"));

    // A German string manager built from the same CSV table, used to check the German form of each
    // refusal.
    const auto german = PVLocalizedStringManager::create({"de"}, PVCSVParser::parseCSV());
    const QString folder = PVFilePathManager::documentPath();
    // Root writes into a folder of any mode: its folder is a read-only mount.
    const bool root = ::geteuid() == 0;
    const QString reason = root ? "read-only file system" : "permission denied";
    const QString grund = root ? "schreibgeschütztes Dateisystem" : "keine Berechtigung";
    const struct
    {
        const char* file;
        bool readOnlyFolder;
        // A case with english set to nullptr is a successful import. gone.png is never written, so
        // it is a missing file. The last case imports small.png again, this time into a read-only
        // folder.
        QSize stored;        // empty: not imported
        QColor left, right;  // of the stored picture
        const char* english; // the alert's message; "%F" the folder, "%R" why
        const char* german;
    } cases[] = {
        {"small.png", false, {24, 24}, Qt::magenta, Qt::magenta, nullptr, nullptr},
        {"photo.jpg", false, {256, 192}, Qt::red, Qt::blue, nullptr, nullptr},
        {"upright.jpg", false, {20, 40}, Qt::green, Qt::green, nullptr, nullptr},
        {"huge.png", false, {}, {}, {},
         "The image “huge.png” has 5600 × 5600 pixels: a pointer image may have at most 16 megapixels.",
         "Das Bild „huge.png“ hat 5600 × 5600 Pixel: Ein Zeigerbild darf höchstens 16 Megapixel haben."},
        {"long file.png", false, {}, {}, {},
         "The file “long file.png” is larger than 32 MiB: a pointer image may be at most that large.",
         "Die Datei „long file.png“ ist größer als 32 MiB: Ein Zeigerbild darf höchstens so groß sein."},
        {"notes %2 <b>x<i>.png", false, {}, {}, {}, "The file “notes %2 <b>x<i>.png” is no image that can be read.",
         "Die Datei „notes %2 <b>x<i>.png“ ist kein lesbares Bild."},
        {"cut.png", false, {}, {}, {}, "The file “cut.png” is no image that can be read.",
         "Die Datei „cut.png“ ist kein lesbares Bild."},
        {"fifo.png", false, {}, {}, {}, "The file “fifo.png” cannot be read.",
         "Die Datei „fifo.png“ kann nicht gelesen werden."},
        {"gone.png", false, {}, {}, {}, "The file “gone.png” cannot be read.",
         "Die Datei „gone.png“ kann nicht gelesen werden."},
        {"small.png", true, {}, {}, {}, "The image “small.png” cannot be stored in “%F”: %R.",
         "Das Bild „small.png“ kann nicht in „%F“ abgelegt werden: %R."},
    };
    openOnPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.readOnlyFolder ? " into a read-only folder" : ""));
        // Held in an optional scoped to one pass of the loop, so only the last case sees the
        // folder read-only.
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnlyFolder) {
            readOnly.emplace(folder);
            ASSERT_TRUE(readOnly->made());
        }
        // The page's window must be active again after the previous case's alert before clicking.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        // A snapshot of the folder's files, hidden ones included, to show that a refused import
        // leaves no file behind.
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        const std::vector<quint64> idsBefore = styleIds();
        const quint64 chosenBefore = chosenId();
        styleChanges = 0;
        QString title;
        QString message;
        // Starts as RichText so the PlainText check fails if no alert was ever captured.
        Qt::TextFormat format = Qt::RichText;
        if (c.english != nullptr) {
            // Set up before the click: when the alert appears, its title, joiner-free message and
            // text format are captured, its window is grabbed, and it is answered.
            pressWhenShown(2, 1, [&](PVAlertViewController* alert) {
                title = alert->titleTextField()->text();
                message = PVWithoutJoiners(alert->textField()->text());
                format = alert->textField()->textFormat();
                // The shot name comes from the file's stem with each run of non-lowercase
                // characters turned into "-". For example, "notes %2 <b>x<i>" becomes
                // "notes-b-x-i-".
                grabWidget(alert->alertWindow(), QStringLiteral("pointer-import-refused-") +
                                                     QString::fromUtf8(c.file).section('.', 0, 0).replace(QRegularExpression("[^a-z]+"), "-") +
                                                     (c.readOnlyFolder ? "-read-only" : ""));
            });
        }
        LogCapture log;
        // Measures peak memory growth during the import. Decoding the 12-megapixel photo whole as
        // 32-bit pixels would take 48,000,000 bytes, over the 32 MiB limit.
        const PeakGrowth peak;
        click(tileOf(5));
        panel.answer(QStringList{path(c.file)});
        ASSERT_TRUE(peak.measured());
        EXPECT_LT(peak.bytes(), 32L << 20) << "never decoded whole";
        const std::vector<DXLogEntry> entries = log.entries();
        // Counts as warned only when some Warn entry contains "is not imported".
        const bool warned = std::any_of(entries.begin(), entries.end(), [](const DXLogEntry& entry) {
            return entry.level == DXLogLevelWarn && entry.text.find("is not imported") != std::string::npos;
        });

        if (c.english == nullptr) {
            EXPECT_FALSE(warned);
            EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
            ASSERT_EQ(styleIds().size(), idsBefore.size() + 1);
            // The new style stands just before the import tile. With 5 ids before, it is at index
            // 4.
            const PVPointerStyle& added = app.styles.allPointerStyles()[idsBefore.size() - 1];
            EXPECT_EQ(added.pointerTag(), 1u);
            EXPECT_EQ(chosenId(), added._id());
            EXPECT_EQ(styleChanges, 1);
            const QImage stored = storedPicture(added.imageName());
            ASSERT_EQ(stored.size(), c.stored) << "stored as a PNG of a pointer's size";
            const QPoint middle(stored.width() / 2, stored.height() / 2);
            // Samples 2 px in from the left and 3 px in from the right on the middle row, with a
            // tolerance of 40 for JPEG colours. Only the photo differs between the sides: red,
            // then blue.
            for (const auto& [pixel, color] : {std::pair{QPoint(2, middle.y()), c.left},
                                               std::pair{QPoint(stored.width() - 3, middle.y()), c.right}}) {
                EXPECT_TRUE(sameColor(stored.pixelColor(pixel), color, 40)) << describe(stored.pixelColor(pixel));
            }
            // The tile shows the stored picture at its stored size.
            EXPECT_EQ(tileOf(added._id())->imageView()->image().size(), c.stored);
            continue;
        }
        EXPECT_TRUE(warned);
        EXPECT_EQ(title, PVLocalizedText("Image not imported"));
        EXPECT_EQ(format, Qt::PlainText);
        // The expected text is split at %F. The message must start with the part before and end
        // with the part after, and the middle must be exactly the folder. Without %F, the after
        // part is empty and so must the middle be, as for "gone.png".
        const QString english = QString::fromUtf8(c.english).replace("%R", reason);
        const QString before = english.section("%F", 0, 0);
        const QString after = english.section("%F", 1);
        // The folder shows whole.
        EXPECT_TRUE(message.startsWith(before) && message.endsWith(after) &&
                    message.mid(before.size(), message.size() - before.size() - after.size()) ==
                        (after.isEmpty() ? QString() : folder))
            << message.toStdString();
        // The same refusal in German, from the same table.
        const PVPointerImageFile::ImportResult result =
            PVPointerImageFile::importImage(path(c.file), folder + "/probe");
        EXPECT_EQ(PVWithoutJoiners(PVPointerImportAlertMessage(result, c.file, folder, *german)),
                  QString::fromUtf8(c.german).replace("%F", folder).replace("%R", grund));
        // Nothing added, nothing stored, the chosen style marked again.
        EXPECT_EQ(styleIds(), idsBefore);
        EXPECT_EQ(chosenId(), chosenBefore);
        EXPECT_EQ(selectedTiles(), std::vector<quint64>{chosenBefore});
        EXPECT_EQ(styleChanges, 0);
        // The folder's file list is unchanged, so no partly stored file remains.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
    EXPECT_FALSE(fifo.opened());
}

// An image stored whose style the settings cannot keep (the settings file
// cannot be written) adds nothing, and the user is told so, each time: the
// store's own alert comes once a run at most.
TEST_F(PointerStylePage, AnImageWhoseStyleTheSettingsCannotKeepIsToldAndLeavesNothing)
{
    QTemporaryDir source;
    writePicture(source.filePath("mine.png"), Qt::blue);
    openOnPage();
    const QString settings = PVPlistManager::settingsFilePath();
    // The settings file is replaced by a folder holding a child folder, so the settings can no
    // longer be written there.
    ASSERT_TRUE(QFile::remove(settings));
    ASSERT_TRUE(QDir().mkpath(settings + "/inside"));
    const QString folder = PVFilePathManager::documentPath();
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const std::vector<quint64> idsBefore = styleIds();
    const quint64 chosenBefore = chosenId();
    // Two attempts in a row: each must still tell the user and add nothing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        QString title;
        QString message;
        pressWhenShown(2, 1, [&](PVAlertViewController* alert) {
            title = alert->titleTextField()->text();
            message = PVWithoutJoiners(alert->textField()->text());
            grabWidget(alert->alertWindow(), QStringLiteral("pointer-import-style-not-added"));
        });
        click(tileOf(5));
        panel.answer(QStringList{source.filePath("mine.png")});
        // Waits up to 20 seconds for the alert's message to be captured.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20'000)) << "nothing told";
        EXPECT_EQ(title, PVLocalizedText("Image not imported"));
        EXPECT_EQ(message, PVLocalizedText("Image style not added").arg("mine.png"));
        EXPECT_EQ(styleIds(), idsBefore);
        EXPECT_EQ(chosenId(), chosenBefore);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore)
            << "the stored image stays";
        // Moves the fixture's timers on by one second before the next attempt.
        timers.advance(1.0);
    }
}

TEST_F(PointerStylePage, OnlyACustomStylesTileHasAMenuAndItsItemDeletesTheStyle)
{
    QTemporaryDir source;
    writePicture(source.filePath("mine.png"), Qt::blue);
    openOnPage();
    click(tileOf(5));
    panel.answer(QStringList{source.filePath("mine.png")});
    ASSERT_NE(tileOf(6), nullptr);
    // The new custom style is fifth, index 4. Its image file exists until the deletion is
    // confirmed.
    const QString image = PVFilePathManager::filePath(app.styles.allPointerStyles()[4].imageName());
    ASSERT_TRUE(QFile::exists(image));

    // The built-in style 1 and the import tile 5 get no menu and no popup on a right-click.
    for (quint64 id : {1, 5}) {
        SCOPED_TRACE(id);
        QTest::mouseClick(tileOf(id), Qt::RightButton, {}, QPoint(10, 10));
        EXPECT_EQ(tileOf(id)->contextMenu(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    QTest::mouseClick(tileOf(6), Qt::RightButton, {}, QPoint(10, 10));
    QMenu* menu = tileOf(6)->contextMenu();
    ASSERT_NE(menu, nullptr);
    // The popup is shown asynchronously, so the test waits for it to become the active popup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
    EXPECT_EQ(menu->title(), "Menu");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), PVLocalizedStringManager::sharedInstance().localizedStringAtKey("PV033"));

    // The deleted style stood before the import tile: the one before it is
    // chosen.
    styleChanges = 0;
    // Triggers the single delete action, closes the menu, and runs the queued work so the page
    // updates.
    menu->actions()[0]->trigger();
    menu->close();
    runMainQueue();
    EXPECT_EQ(styleIds(), (std::vector<quint64>{1, 2, 3, 4, 5}));
    // The deleted style 6 stood just before the import tile, so style 4, the one before it,
    // becomes chosen.
    EXPECT_EQ(chosenId(), 4u);
    EXPECT_EQ(selectedTiles(), (std::vector<quint64>{4}));
    EXPECT_EQ(styleChanges, 1);
    EXPECT_EQ(tileOf(6), nullptr);
    // The image stays while Cancel may still bring the style back; OK
    // removes it.
    EXPECT_TRUE(QFile::exists(image));
    // OK closes the window and only then removes the image file.
    click(main->okButton());
    ASSERT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(QFile::exists(image));
}

// Deleting a custom style moves the choice only when it was the chosen
// style: to the style that took its place, or to the one before when the
// import tile took it. Any other choice stays, marked, and the overlays hear
// of no change.
TEST_F(PointerStylePage, DeletingMovesTheChoiceOnlyWhenTheChosenStyleIsDeleted)
{
    for (const char* name : {"x.png", "y.png", "z.png"}) {
        // Each custom record has a real file in the document folder.
        writePicture(PVFilePathManager::filePath(name), Qt::blue);
    }
    const std::vector<std::tuple<quint64, quint64, QString>> records{{1, 0, "pointer_red_dot"},
                                                                     {2, 0, "pointer_green_dot"},
                                                                     {3, 0, "pointer_blue_ring"},
                                                                     {4, 0, "pointer_yellow_spot"},
                                                                     {6, 1, "x.png"},
                                                                     {7, 1, "y.png"},
                                                                     {8, 1, "z.png"},
                                                                     {5, 2, kImport}};
    // The style chosen after deleting the chosen one.
    const std::map<quint64, quint64> next{{6, 7}, {7, 8}, {8, 7}};
    openOnPage();
    // Every pairing of a deleted custom style with each possible choice: 3 x 7 = 21 passes.
    for (const quint64 deleted : {6, 7, 8}) {
        for (const quint64 chosen : {1, 2, 3, 4, 6, 7, 8}) {
            SCOPED_TRACE(testing::Message() << "delete " << deleted << " with " << chosen << " chosen");
            // Records are reset and the page reloaded on every pass, since the previous pass
            // deleted one.
            setStyleRecords(records);
            page->loadInitialState();
            ASSERT_NE(tileOf(chosen), nullptr);
            click(tileOf(chosen));
            runMainQueue();
            ASSERT_EQ(chosenId(), chosen);
            styleChanges = 0;
            const PVPointerStyle* style = app.styles.pointerStyleAtPKID(deleted);
            ASSERT_NE(style, nullptr);
            // Calls the page's delete handler directly, as the menu item does.
            page->pointerStyleListDeletePointerStyle(page->pointerStyleList(), *style);
            runMainQueue();
            // The choice moves only when the chosen style was deleted. Otherwise it stays, and no
            // change is announced.
            const quint64 expected = chosen == deleted ? next.at(deleted) : chosen;
            EXPECT_EQ(chosenId(), expected);
            EXPECT_EQ(selectedTiles(), (std::vector<quint64>{expected}));
            EXPECT_EQ(styleChanges, chosen == deleted ? 1 : 0);
            EXPECT_EQ(tileOf(deleted), nullptr);
            EXPECT_EQ(styleIds().size(), records.size() - 1);
        }
    }
}

TEST_F(PointerStylePage, DeletingRemovesOnlyAPlainFileOfTheDocumentFolderAndTheRecordAlways)
{
    // Files beside the document folder that hand-edited records name.
    const QString outside = app.folder.home() + "/outside.png";
    writePicture(outside, Qt::red);
    writePicture(PVFilePathManager::filePath("kept"), Qt::green);
    QDir(app.folder.document()).mkdir("folder");
    const struct
    {
        QString name;
        bool removed;
        QString survivor; // a file that must stay
    } cases[] = {
        {"kept", true, {}},
        {"missing", false, {}},
        {"../outside.png", false, outside},
        {outside, false, outside},
        {"folder", false, app.folder.document() + "/folder"},
        {"..", false, app.folder.document()},
        {"", false, app.folder.document()},
    };
    // Each case uses a fresh id, from 10 up.
    quint64 id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        setStyleRecords({{1, 0, "pointer_red_dot"}, {id, 1, c.name}, {20, 2, kImport}});
        std::optional<bool> removed;
        ASSERT_NE(app.styles.pointerStyleAtPKID(id), nullptr) << testing::PrintToString(styleIds());
        page->deletePointer(*app.styles.pointerStyleAtPKID(id),
                            [&removed](bool success, std::nullptr_t) { removed = success; });
        EXPECT_EQ(removed, std::optional<bool>(c.removed));
        // The record is removed in every case, from both the style list and the store.
        EXPECT_EQ(styleIds(), (std::vector<quint64>{1, 20}));
        EXPECT_EQ(app.store.queryAllPointerStyle().size(), 2);
        if (!c.survivor.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(c.survivor));
        }
        ++id;
    }
    EXPECT_FALSE(QFile::exists(PVFilePathManager::filePath("kept")));
    // No completion is fine too.
    setStyleRecords({{1, 0, "pointer_red_dot"}, {2, 1, "x"}});
    ASSERT_NE(app.styles.pointerStyleAtPKID(2), nullptr);
    page->deletePointer(*app.styles.pointerStyleAtPKID(2), nullptr);
    EXPECT_EQ(styleIds(), (std::vector<quint64>{1}));
}

TEST(QtOpenPanel, OpensAFileDialogOfExistingImagesWithoutWaitingAndAnswersOnClose)
{
    QTemporaryDir folder;
    writePicture(folder.filePath("one.png"), Qt::red);
    const auto window = activeWindow(QSize(300, 200));
    ASSERT_NE(window, nullptr);
    PVQtOpenPanel panel;
    // The same panel object is used twice, answering OK the first time and Cancel the second.
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        std::optional<std::pair<bool, QStringList>> heard;
        PVOpenPanel::Options options{{"jpg", "jpeg", "png"}, true};
        panel.beginWithCompletion(window.get(), options,
                                  [&heard](bool ok, const QStringList& paths) { heard = {ok, paths}; });
        // beginWithCompletion must return while the dialog is still open, before any answer.
        EXPECT_FALSE(heard.has_value()) << "returns before the user answers";
        QFileDialog* dialog = window->findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // The single name filter is made from the allowed types, each as "*.type", joined with
        // spaces.
        EXPECT_EQ(dialog->nameFilters(), QStringList{"*.jpg *.jpeg *.png"});
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        dialog->setDirectory(folder.path());
        dialog->selectFile(folder.filePath("one.png"));
        QDialog* asDialog = dialog;
        if (accept) {
            asDialog->accept();
        } else {
            asDialog->reject();
        }
        // The completion runs as soon as the dialog closes. On OK it gets the selected path, and
        // on Cancel an empty list.
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->first, accept);
        EXPECT_EQ(heard->second, accept ? QStringList{folder.filePath("one.png")} : QStringList());
        // The dialog goes away after answering. Waiting for that keeps the next pass's findChild
        // from finding the old dialog.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QFileDialog*>() == nullptr; }));
    }
}

} // namespace

// The backend against the real LibreOffice Impress, wherever LibreOffice is
// installed (the test setup installs it; skipped, saying so, elsewhere). It
// opens a three-slide document in a user profile of its own, starts, blanks
// and stops the show.

#include "runtime/ImpressBackend.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

using namespace std::chrono_literals;

namespace {

const char* const kDeck = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:master-styles><style:master-page style:name="Default"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one" draw:master-page-name="Default"><draw:frame svg:x="2cm" svg:y="2cm"
   svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Slide one</text:p></draw:text-box></draw:frame></draw:page>
  <draw:page draw:name="two" draw:master-page-name="Default"><draw:frame svg:x="2cm" svg:y="2cm"
   svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Slide two</text:p></draw:text-box></draw:frame></draw:page>
  <draw:page draw:name="three" draw:master-page-name="Default"><draw:frame svg:x="2cm" svg:y="2cm"
   svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Slide three</text:p></draw:text-box></draw:frame></draw:page>
 </office:presentation></office:body>
</office:document>
)";

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        QTest::qWait(200);
    }
    return condition();
}

bool answersTrue(const PVBackendAnswer& answer)
{
    return answer.value.has_value() && answer.value->toBool();
}

// The share of black pixels in the middle of the screen.
double blackShare()
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int black = 0;
    int total = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 8) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 8) {
            black += qGray(image.pixel(x, y)) < 16 ? 1 : 0;
            ++total;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(black) / total;
}

// The whole screen as the X server holds it.
QImage screenImage()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Dark pixels anywhere on `image`, on a grid fine enough to catch text.
int darkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
        }
    }
    return dark;
}

// Waits until the screen shows text, differs from `before` and stays the
// same for a second: the screen Impress has drawn. Its document and show
// windows stand grey for a while after they appear, longer on a loaded
// machine; an F5 typed into the grey document starts a show that stays grey,
// and a key typed into that show is lost.
bool waitForDrawnScreen(const QImage& before, std::chrono::milliseconds limit)
{
    QImage last = screenImage();
    return waitFor(
        [&] {
            QTest::qWait(1000);
            const QImage now = screenImage();
            return std::exchange(last, now) == now && now != before && darkPixels(now) > 0;
        },
        limit);
}

// Asks `act` until `done` holds, giving each ask `patience` to show its
// effect; false when `done` still does not hold after `tries` asks.
bool askUntil(const std::function<void()>& act, const std::function<bool()>& done, int tries,
              std::chrono::milliseconds patience)
{
    for (int i = 0; i < tries; ++i) {
        act();
        if (waitFor(done, patience)) {
            return true;
        }
    }
    return false;
}

// Ends Impress (the launcher and the office process it starts, in a group of
// their own) however the test ends, the office process too when the launcher
// has already gone: the group is signalled, not the launcher alone.
struct ImpressProcess
{
    QProcess process;
    pid_t group = 0; // the launcher's process id, once it runs

    void start()
    {
        process.start();
        if (process.waitForStarted()) {
            group = static_cast<pid_t>(process.processId());
        }
    }

    ~ImpressProcess()
    {
        if (group <= 0) {
            return;
        }
        ::kill(-group, SIGTERM);
        process.waitForFinished(10000);
        // Whatever of the group is still there after the launcher's end or
        // ten seconds (its pid stays reserved while the group has members).
        ::kill(-group, SIGKILL);
        process.waitForFinished();
    }
};

TEST(RealImpress, StartsBlanksAndStopsTheShowOfAThreeSlideDocument)
{
    const QString soffice = SofficeProgram::locate(SofficeProgram::defaultPlaces());
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    QTemporaryDir scratch;
    const QString deck = scratch.filePath("deck.fodp");
    QFile file(deck);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kDeck);
    file.close();

    // The program gives `soffice --version` a few seconds; a loaded machine
    // may need longer to start it, and the test waits for its answer.
    ImpressBackend::Settings settings;
    settings.versionLimit = 1min;
    ImpressBackend backend(std::make_shared<X11InputLayer>(PVSessionEnvironment{"x11", false}), settings);
    ASSERT_TRUE(answersTrue(backend.installed()));
    ASSERT_TRUE(backend.version().value.has_value());
    EXPECT_TRUE(backend.version().value->toString().startsWith("LibreOffice "));

    ImpressProcess office;
    QProcess& impress = office.process;
    impress.setProgram(soffice);
    impress.setArguments({"--impress", "--norestore", "--nologo",
                          "-env:UserInstallation=file://" + scratch.filePath("profile"), deck});
    // A group of its own: the launcher starts the office process apart.
    impress.setChildProcessModifier([] { setpgid(0, 0); });
    const QImage empty = screenImage();
    office.start();
    // A fresh profile's first start costs LibreOffice tens of seconds of
    // processor time: minutes on a loaded machine.
    ASSERT_TRUE(waitFor([&] { return answersTrue(backend.open()); }, 240s)) << "no Impress window";
    ASSERT_TRUE(waitForDrawnScreen(empty, 90s)) << "the document did not show";
    const QImage document = screenImage();

    // A drawn document may still drop the F5: it is typed again while no
    // show runs (play types nothing once one does), half a minute apart, so
    // that a late F5 is not taken for a lost one.
    EXPECT_FALSE(answersTrue(backend.playing()));
    ASSERT_TRUE(askUntil([&] { EXPECT_TRUE(backend.play().value.has_value()); },
                         [&] { return answersTrue(backend.playing()); }, 4, 30s))
        << "the show did not start";
    EXPECT_TRUE(answersTrue(backend.frontmost()));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(backend.windowBounds().value, QVariant(QVariantList{0, 0, screen.width(), screen.height()}));

    ASSERT_TRUE(waitForDrawnScreen(document, 60s)) << "the first slide did not show";
    EXPECT_LT(blackShare(), 0.5);
    ASSERT_TRUE(backend.black().value.has_value());
    EXPECT_TRUE(waitFor([] { return blackShare() > 0.99; }, 20s)) << "the show did not blank";

    ASSERT_TRUE(backend.stop().value.has_value());
    EXPECT_TRUE(waitFor([&] { return !answersTrue(backend.playing()); }, 10s)) << "the show did not stop";
    EXPECT_EQ(backend.windowBounds().value, QVariant(QVariantList{-99, -99, -99, -99}));
}

} // namespace

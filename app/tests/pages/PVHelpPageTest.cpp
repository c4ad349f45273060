#include "SettingsWindowFixture.h"
#include "application/PVAppDelegate.h"
#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVSystemErrorText.h"
#include "localisation/PVUnbreakableText.h"
#include "platform/PVPackageOpener.h"
#include "support/AlertAnswer.h"
#include "support/FakeReachability.h"
#include "support/FifoWatch.h"
#include "support/LoopbackUpdateServer.h"
#include "support/ReadOnlyFolder.h"
#include "support/WidgetShots.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVHyperlinkButton.h"
#include "ui/controls/PVProgressIndicator.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/pages/PVHelpViewController.h"
#include "update/DXZippingHelper.h"
#include "update/PVProgressViewController.h"
#include "update/PVProgressWindow.h"
#include "update/PVProgressWindowController.h"
#include "update/PVUpdateServer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

constexpr int kWaitMs = 20'000;

QString text(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QString::fromLatin1(key));
}

// What the running program knows of a newer version: the shared delegate's
// facts, which the page shows.
PVUpgradeFacts& upgrade()
{
    return PVAppDelegate::shareInstance().upgrade();
}

// Records what would have gone to the desktop's installer, and answers as
// the desktop would: from the event loop, refusing the files named in
// `refused` (or every file, unless `succeed`) for `reason`.
class RecordingOpener final : public PVPackageOpener
{
  public:
    void open(const QString& path, Opened opened) override
    {
        paths.append(path);
        const bool ok = succeed && !refused.contains(QFileInfo(path).fileName());
        QTimer::singleShot(0, [opened, ok, reason = reason] { opened(ok, ok ? QString() : reason); });
    }

    QStringList paths;
    bool succeed = true;
    QStringList refused;
    QString reason = QStringLiteral("no installer");
};

// An alert as the user saw it.
struct SeenAlert
{
    bool shown = false;
    QString title;
    QString message;
    // The page's state while the alert was up.
    bool buttonEnabled = false;
    bool indicatorAnimating = true;
};

// A zip archive of the given files (relative path, content).
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& files)
{
    QTemporaryDir folder;
    for (const auto& [path, content] : files) {
        const QString full = folder.filePath(QStringLiteral("content/") + path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString zip = folder.filePath(QStringLiteral("archive.zip"));
    EXPECT_TRUE(DXZippingHelper::addFolder(folder.filePath(QStringLiteral("content")), QString(), zip));
    QFile file(zip);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The help tab of the settings window, a network that is reachable, the
// loopback update server and a recording opener. The delegate knows of no
// newer version unless a test says so.
class HelpPage : public SettingsWindow
{
  protected:
    void SetUp() override
    {
        upgrade().onlineVersion.reset();
        upgrade().downloadPath.clear();
        upgrade().localVersion = QStringLiteral("1.0.0");
        SettingsWindow::SetUp();
        page = qobject_cast<PVHelpViewController*>(main->viewControllers()[3]);
        ASSERT_NE(page, nullptr);
        page->setPackageOpener(&opener);
        open();
        clickTab(3);
        runMainQueue();
    }

    void TearDown() override
    {
        upgrade().onlineVersion.reset();
        upgrade().downloadPath.clear();
        upgrade().localVersion = QStringLiteral(PELVARO_VERSION);
    }

    QString address(const QString& path) const { return update.server.baseAddress() + path; }

    void serveVersion(const QString& version, const QString& path)
    {
        update.server.setReply(LoopbackUpdateServer::kVersionPath,
                               TestHttpsServer::Reply::ok((version + ";" + address(path)).toUtf8()));
    }

    /// Answers the next alert over the settings window with `button` (1 or
    /// 2) and tells what it showed.
    std::shared_ptr<SeenAlert> answerAlert(int button)
    {
        auto seen = std::make_shared<SeenAlert>();
        pressWhenShown(2, button, [this, seen](PVAlertViewController* alert) {
            seen->shown = true;
            seen->title = alert->titleTextField()->text();
            seen->message = alert->textField()->text();
            seen->buttonEnabled = page->upgradeButton()->userInteractiveEnabled();
            seen->indicatorAnimating = page->indicator()->isAnimating();
        });
        return seen;
    }

    /// Presses the upgrade button; an alert it shows at once is answered
    /// before this returns.
    void pressUpgrade() { click(page->upgradeButton()); }

    /// Waits until the alert has been answered and has gone.
    static bool waitForAnswer(const std::shared_ptr<SeenAlert>& seen)
    {
        return QTest::qWaitFor(
            [&seen] { return seen->shown && PVAlertViewController::currentAlert() == nullptr; }, kWaitMs);
    }

    /// Waits until the download has ended: its dialog has gone.
    bool waitForDownloadEnd()
    {
        const bool ended = QTest::qWaitFor([this] { return page->progressWC() == nullptr; }, kWaitMs);
        // A moment more, so late work (a second alert, an opening) shows.
        QTest::qWait(50);
        return ended;
    }

    QStringList versionRequests() const
    {
        QStringList requests;
        for (const QString& path : update.server.requestedPaths()) {
            if (path == LoopbackUpdateServer::kVersionPath) {
                requests.append(path);
            }
        }
        return requests;
    }

    /// Hands `path` on as the workflow's opening step does and waits for
    /// what became of it.
    PVInstallOutcome launch(const QString& path)
    {
        auto outcome = std::make_shared<std::optional<PVInstallOutcome>>();
        page->launchThePKGAtPath(path, [outcome](const PVInstallOutcome& answer) { *outcome = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome->has_value(); }, kWaitMs));
        return outcome->value_or(PVInstallOutcome{});
    }

    /// The folders downloads made for themselves under the test's
    /// temporary folder.
    QStringList downloadFolders() const
    {
        return QDir(update.tmp.path()).entryList({"pelvaro-download-*"}, QDir::Dirs | QDir::Hidden);
    }

    static double labelAlpha(QLabel* label)
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
        return effect != nullptr ? effect->opacity() : 1.0;
    }

    LoopbackUpdateServer update;
    FakeReachability reachability{PVReachabilityStatus::Reachable};
    RecordingOpener opener;
    PVHelpViewController* page = nullptr;
};

} // namespace

// Takes the addresses the desktop would open in a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

  public:
    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

TEST_F(HelpPage, ShowsTheProgramItsVersionAndALinkThatOpensTheProductPage)
{
    EXPECT_EQ(page->pruductNameTextField()->text(), QStringLiteral("Pelvaro 1.0.0"));
    EXPECT_EQ(PVHelpViewController::productPageText(), QStringLiteral("www.pelvaro.example/pelvaro"));
    EXPECT_EQ(PVHelpViewController::productPageAddress(), QStringLiteral("http://www.pelvaro.example/pelvaro"));
    QLabel* link = page->hyperlinkButton()->label();
    EXPECT_TRUE(link->text().contains(QStringLiteral("href=\"http://www.pelvaro.example/pelvaro\"")));
    EXPECT_TRUE(link->text().contains(QStringLiteral(">www.pelvaro.example/pelvaro</a>")));
    EXPECT_TRUE(page->upgradeAvailableTextField()->isHidden());
    EXPECT_FALSE(page->indicator()->isVisible());

    // The link's text shows in blue, underlined.
    const QImage shot = settledShot(controller->window(), QStringLiteral("help-page"));
    const QRect linkRect(link->mapTo(controller->window(), QPoint(0, 0)), link->size());
    int blue = 0;
    for (int y = linkRect.top(); y <= linkRect.bottom(); ++y) {
        for (int x = linkRect.left(); x <= linkRect.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            blue += pixel.blue() > 200 && pixel.red() < 90 && pixel.green() < 90 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, linkRect.width()) << "the underline alone spans the text";

    UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    click(page->hyperlinkButton());
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0], QUrl(QStringLiteral("http://www.pelvaro.example/pelvaro")));
}

TEST(HelpPageText, EveryPlaceholderTakesTheVersionAndATextWithoutOneStaysAsItIs)
{
    struct Case
    {
        QString format;
        QString expected;
    };
    const Case cases[] = {
        {"New version xx.xx.xx available", "New version 2.10.3 available"},
        {"xx.xx.xx (was xx.xx.xx)", "2.10.3 (was 2.10.3)"},
        {"A newer version is available", "A newer version is available"},
        {"xx.xx.x", "xx.xx.x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PVHelpViewController::upgradeAvailableText(c.format, "2.10.3"), c.expected);
    }
}

TEST_F(HelpPage, TheUpgradeLineShowsTheOnlineVersionOnlyWhileItIsNewer)
{
    struct Case
    {
        std::optional<QString> online;
        bool shown;
    };
    const Case cases[] = {{"1.2.0", true}, {"1.0.0", false}, {"0.9.9", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.online.value_or("none").toStdString());
        upgrade().onlineVersion = c.online;
        page->loadInitialState();
        EXPECT_EQ(!page->upgradeAvailableTextField()->isHidden(), c.shown);
        if (c.online.has_value()) {
            EXPECT_EQ(page->upgradeAvailableTextField()->text(),
                      PVHelpViewController::upgradeAvailableText(text("PV049"), *c.online));
        }
    }
    EXPECT_EQ(page->upgradeAvailableTextField()->font(), themeBoldFontSize(15.0));

    // Coming back to the tab reloads the line.
    upgrade().onlineVersion = QStringLiteral("3.0.1");
    clickTab(0);
    clickTab(3);
    EXPECT_TRUE(page->upgradeAvailableTextField()->isVisible());
    EXPECT_EQ(page->upgradeAvailableTextField()->text(), "New version 3.0.1 available");
    settledShot(controller->window(), QStringLiteral("help-page-upgrade-available"));
}

TEST_F(HelpPage, WithoutNetworkTheButtonOnlySaysSo)
{
    reachability.setStatus(PVReachabilityStatus::NotReachable);
    upgrade().onlineVersion = QStringLiteral("2.0.0");
    upgrade().downloadPath = address("/setup.deb");
    const auto seen = answerAlert(1);
    pressUpgrade();
    ASSERT_TRUE(waitForAnswer(seen));
    EXPECT_EQ(seen->title, text("PV022"));
    EXPECT_EQ(seen->message, text("PV047"));
    QTest::qWait(100);
    EXPECT_TRUE(update.server.requestedPaths().isEmpty());
    EXPECT_EQ(page->progressWC(), nullptr);
}

TEST_F(HelpPage, AKnownUpgradeAsksAtOnceAndYesDownloadsFromTheKnownAddress)
{
    update.server.setReply("/setup.deb", TestHttpsServer::Reply::ok("installer"));
    upgrade().onlineVersion = QStringLiteral("2.0.0");
    upgrade().downloadPath = address("/setup.deb");

    // No: nothing is asked of the server.
    auto seen = answerAlert(1);
    pressUpgrade();
    ASSERT_TRUE(waitForAnswer(seen));
    EXPECT_EQ(seen->title, text("PV022"));
    EXPECT_EQ(seen->message, text("PV042"));
    QTest::qWait(100);
    EXPECT_TRUE(update.server.requestedPaths().isEmpty());

    // Yes: the installer comes from the address known since start-up.
    seen = answerAlert(2);
    pressUpgrade();
    ASSERT_TRUE(waitForAnswer(seen));
    ASSERT_TRUE(waitForDownloadEnd());
    EXPECT_EQ(update.server.requestedPaths(), QStringList{"/setup.deb"});
    ASSERT_EQ(opener.paths.size(), 1);
    EXPECT_EQ(QFileInfo(opener.paths[0]).fileName(), "setup.deb");
    EXPECT_EQ(QFileInfo(opener.paths[0]).absolutePath(), page->downloadFolder());
    EXPECT_TRUE(page->downloadFolder().startsWith(update.tmp.path() + "/"));
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
}

TEST_F(HelpPage, TheCheckDisablesTheButtonWhileItRunsAndAnswersByItsOutcome)
{
    struct Case
    {
        const char* name;
        TestHttpsServer::Reply reply;
        const char* message; // null: the check's own failure reason
        std::optional<QString> online;
        bool lineShown;
    };
    const QString installer = address("/pelvaro-2.0.0.zip");
    const Case cases[] = {
        {"newer", TestHttpsServer::Reply::ok(("1.0.0;old\n2.0.0;" + installer).toUtf8()), "PV042", "2.0.0", true},
        {"same", TestHttpsServer::Reply::ok(("1.0.0;" + installer).toUtf8()), "PV040", "1.0.0", false},
        {"missing", TestHttpsServer::Reply::withStatus(404, "gone"), nullptr, std::nullopt, false},
        // A file ending in a line feed names no version: a failed check.
        {"no version", TestHttpsServer::Reply::ok(("2.0.0;" + installer + "\n").toUtf8()),
         "Version answer names no version", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgrade().onlineVersion.reset();
        upgrade().downloadPath.clear();
        page->loadInitialState();
        update.server.setReply(LoopbackUpdateServer::kVersionPath, c.reply);

        QString reason;
        if (c.message == nullptr) {
            bool done = false;
            PVNetworkAPI::sharedInstance().checkVersionCompleteBlock(
                [&](const QString&, const QString&, const QString& errorText) {
                    reason = errorText;
                    done = true;
                });
            ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, kWaitMs));
            ASSERT_FALSE(reason.isEmpty());
        }
        const qsizetype asked = versionRequests().size();

        // "No" to the question; the other alerts have one button.
        const auto seen = answerAlert(1);
        pressUpgrade();
        EXPECT_FALSE(page->upgradeButton()->userInteractiveEnabled());
        EXPECT_EQ(labelAlpha(page->upgradeButton()->label()), 0.5);
        EXPECT_TRUE(page->indicator()->isAnimating());
        EXPECT_TRUE(page->indicator()->isVisible());
        grabWidget(controller->window(), QStringLiteral("help-page-checking-") + c.name);
        ASSERT_TRUE(waitForAnswer(seen));

        EXPECT_EQ(versionRequests().size(), asked + 1);
        EXPECT_TRUE(seen->buttonEnabled);
        EXPECT_FALSE(seen->indicatorAnimating);
        EXPECT_EQ(labelAlpha(page->upgradeButton()->label()), 1.0);
        EXPECT_FALSE(page->indicator()->isVisible());
        EXPECT_EQ(seen->title, text("PV022"));
        EXPECT_EQ(seen->message, c.message != nullptr ? text(c.message) : reason);
        EXPECT_EQ(upgrade().onlineVersion, c.online);
        EXPECT_EQ(upgrade().downloadPath, c.online.has_value() ? installer : QString());
        // The page was reloaded after the answer.
        EXPECT_EQ(!page->upgradeAvailableTextField()->isHidden(), c.lineShown);
        QTest::qWait(50);
        EXPECT_EQ(page->progressWC(), nullptr) << "no download after No";
        timers.advance(1.0);
    }
}

TEST_F(HelpPage, AnUpgradeFoundByTheCheckDownloadsFromTheAddressJustReceived)
{
    update.server.setReply("/pelvaro-2.0.0.deb", TestHttpsServer::Reply::ok("installer"));
    serveVersion("2.0.0", "/pelvaro-2.0.0.deb");
    const auto seen = answerAlert(2);
    pressUpgrade();
    ASSERT_TRUE(waitForAnswer(seen));
    EXPECT_EQ(seen->message, text("PV042"));
    ASSERT_TRUE(waitForDownloadEnd());
    EXPECT_EQ(update.server.requestedPaths(),
              (QStringList{LoopbackUpdateServer::kVersionPath, "/pelvaro-2.0.0.deb"}));
    ASSERT_EQ(opener.paths.size(), 1);
    EXPECT_EQ(QFileInfo(opener.paths[0]).fileName(), "pelvaro-2.0.0.deb");
    EXPECT_TRUE(page->upgradeAvailableTextField()->isVisible());
}

TEST_F(HelpPage, EachDownloadedKindIsUnpackedAndOpenedByItsName)
{
    // A name the shell would have run: it must arrive as it is.
    const QString hostile = QStringLiteral("it's; $(touch pwned) \"x\".deb");
    struct Case
    {
        const char* name;
        QString path;
        TestHttpsServer::Reply reply;
        QStringList opened; // relative to the download's folder
        QStringList left;   // what stays in the download's folder
    };
    const Case cases[] = {
        {"package", "/setup.deb", TestHttpsServer::Reply::ok("deb"), {"setup.deb"}, {"setup.deb"}},
        {"zip with two packages",
         "/bundle.zip",
         TestHttpsServer::Reply::ok(zipOf({{"a/one.deb", "1"}, {"b/c/two.deb", "2"}, {"README.txt", "r"}})),
         {"bundle/a/one.deb", "bundle/b/c/two.deb"},
         {"bundle"}},
        {"zip with a hostile name",
         "/hostile.zip",
         TestHttpsServer::Reply::ok(zipOf({{hostile, "h"}})),
         {"hostile/" + hostile},
         {"hostile"}},
        {"package with a hostile name",
         "/get",
         TestHttpsServer::Reply::attachment(
             "deb", "attachment; filename*=UTF-8''it%27s%3B%20%24%28touch%20pwned%29%20%22x%22.deb"),
         {hostile},
         {hostile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener.paths.clear();
        update.server.setReply(c.path, c.reply);
        page->tryUpgradeAtPath(address(c.path));
        ASSERT_NE(page->progressWC(), nullptr);
        ASSERT_TRUE(waitForDownloadEnd());

        const QDir folder(page->downloadFolder());
        ASSERT_TRUE(page->downloadFolder().startsWith(update.tmp.path() + "/"));
        QStringList opened;
        for (const QString& path : opener.paths) {
            opened.append(folder.relativeFilePath(path));
        }
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), c.left);
        EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("pwned")));
        EXPECT_FALSE(QFileInfo::exists("pwned"));
    }
}

TEST_F(HelpPage, AFailedDownloadShowsItsReasonAfterTheDialogHasGone)
{
    update.server.setReply("/setup.deb", TestHttpsServer::Reply::withStatus(500, "broken"));
    page->tryUpgradeAtPath(address("/setup.deb"));
    ASSERT_NE(page->progressWC(), nullptr);
    QPointer<PVProgressWindow> window = page->progressWC()->window();
    bool answered = false;
    bool dialogShownWithAlert = true;
    QString title;
    QString message;
    pressWhenShown(2, 1, [&](PVAlertViewController* alert) {
        answered = true;
        dialogShownWithAlert = window != nullptr && window->isVisible();
        title = alert->titleTextField()->text();
        message = alert->textField()->text();
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&answered] { return answered && PVAlertViewController::currentAlert() == nullptr; }, kWaitMs));
    EXPECT_FALSE(dialogShownWithAlert);
    EXPECT_EQ(title, text("PV022"));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_NE(message, text("PV042"));
    EXPECT_EQ(page->progressWC(), nullptr);
    EXPECT_TRUE(opener.paths.isEmpty());
}

// A download that cannot be used is told once the dialog has gone, with the
// reason and the folder that keeps what is worth keeping: a package the
// desktop does not open stays for the user to open by hand; a damaged or
// nameless archive, or a download without any package, is removed whole.
TEST_F(HelpPage, ADownloadThatCannotBeOpenedIsToldWithItsReasonAndWhereWhatIsWorthKeepingLies)
{
    struct Case
    {
        const char* name;
        QString path;
        TestHttpsServer::Reply reply;
        QStringList refused; // what the desktop does not open
        QString message;     // the download's folder as %F
        QStringList left;    // what stays in the download's folder; empty: it is gone
    };
    const QString notOpened = text("Package cannot be opened");
    const Case cases[] = {
        {"a package no program opens",
         "/setup.deb",
         TestHttpsServer::Reply::ok("deb"),
         {"setup.deb"},
         notOpened.arg("setup.deb", "no installer", "%F"),
         {"setup.deb"}},
        {"one of two packages of a zip",
         "/bundle.zip",
         TestHttpsServer::Reply::ok(zipOf({{"a/one.deb", "1"}, {"b/two.deb", "2"}})),
         {"two.deb"},
         notOpened.arg("two.deb", "no installer", "%F/bundle/b"),
         {"bundle"}},
        {"a damaged zip",
         "/broken.zip",
         TestHttpsServer::Reply::ok("not a zip"),
         {},
         text("Update not unpacked and removed").arg("broken.zip", text("Archive is damaged")),
         {}},
        // Without a name the archive would be unpacked over its own folder.
        {"a zip named only by its extension",
         "/nameless",
         TestHttpsServer::Reply::attachment(zipOf({{"one.deb", "1"}}), "attachment; filename=\".zip\""),
         {},
         text("Update not unpacked and removed").arg(".zip", text("Archive has no name")),
         {}},
        {"a zip without a package",
         "/docs.zip",
         TestHttpsServer::Reply::ok(zipOf({{"README.txt", "r"}})),
         {},
         text("Update holds no package").arg("docs.zip"),
         {}},
        {"neither a package nor a zip",
         "/notes.txt",
         TestHttpsServer::Reply::ok("text"),
         {},
         text("Update holds no package").arg("notes.txt"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener.paths.clear();
        opener.refused = c.refused;
        update.server.setReply(c.path, c.reply);
        bool dialogShownWithAlert = true;
        QString folder;
        QStringList leftWhileShown;
        bool folderThereWhileShown = true;
        const auto seen = std::make_shared<SeenAlert>();
        pressWhenShown(2, 1, [&, seen](PVAlertViewController* alert) {
            seen->shown = true;
            seen->title = alert->titleTextField()->text();
            seen->message = PVWithoutJoiners(alert->textField()->text());
            dialogShownWithAlert = page->progressWC() != nullptr;
            folder = page->downloadFolder();
            folderThereWhileShown = QFileInfo::exists(folder);
            leftWhileShown = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            grabWidget(alert->alertWindow(),
                       QStringLiteral("help-page-not-opened-") + QString(c.name).replace(' ', '-'));
        });
        page->tryUpgradeAtPath(address(c.path));
        ASSERT_TRUE(waitForAnswer(seen));
        EXPECT_FALSE(dialogShownWithAlert);
        ASSERT_TRUE(folder.startsWith(update.tmp.path() + "/pelvaro-download-")) << folder.toStdString();
        EXPECT_EQ(seen->title, text("PV022"));
        EXPECT_EQ(seen->message, QString(c.message).replace("%F", folder));
        if (c.left.isEmpty()) {
            EXPECT_FALSE(folderThereWhileShown);
            EXPECT_TRUE(downloadFolders().isEmpty());
        } else {
            EXPECT_EQ(leftWhileShown, c.left);
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        EXPECT_EQ(page->progressWC(), nullptr);
    }
}

// An archive the download's folder has no room to unpack stays whole, and
// the alert says where: the user may unpack it by hand.
TEST_F(HelpPage, AnArchiveThatCannotBeWrittenOutIsKeptAndToldWithTheSystemsReason)
{
    QTemporaryDir download;
    const QString archive = download.filePath("setup.zip");
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(zipOf({{"one.deb", "1"}}));
    }
    auto outcome = std::make_shared<std::optional<PVInstallOutcome>>();
    {
        const ReadOnlyFolder readOnly(download.path());
        ASSERT_TRUE(readOnly.made());
        page->unzipAndThenLaunchTheZipAtPath(
            archive, [outcome](const PVInstallOutcome& answer) { *outcome = answer; });
        ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome->has_value(); }, kWaitMs));
    }
    const PVInstallOutcome& told = outcome->value();
    EXPECT_EQ(told.kind, PVInstallOutcome::Kind::NotUnpacked);
    EXPECT_EQ(told.keptIn, download.path());
    EXPECT_TRUE(told.reason == PVSystemErrorText(EACCES) || told.reason == PVSystemErrorText(EROFS))
        << told.reason.toStdString();
    EXPECT_TRUE(QFileInfo(archive).isFile());
    EXPECT_TRUE(opener.paths.isEmpty());
}

// What the update server sends is shown as text: a version line or a
// status line that looks like HTML is never rendered, and no file an image
// tag of it names is read (the status line's reason phrase goes to the log,
// the alert says which status came). A FIFO stands in for /dev/zero:
// rendering the tag would open it.
TEST_F(HelpPage, TheServersTextsShowAsTextAndNoFileTheyNameIsRead)
{
    FifoWatch zero(update.tmp.filePath("zero"));
    const QString tag = "<img src=" + zero.path() + ">";
    const QString status500 = text("Server answered with status").arg(500);
    struct Case
    {
        const char* name;
        std::function<void()> start;
        QString message;
    };
    const Case cases[] = {
        {"version line",
         [&] {
             update.server.setReply(LoopbackUpdateServer::kVersionPath,
                                    TestHttpsServer::Reply::ok(("9.0.0" + tag + ";" + address("/x.zip")).toUtf8()));
             pressUpgrade();
         },
         // The tag makes it no version: the check failed, and says so
         // (never "You are using the latest version.").
         text("Version answer names no version")},
        {"status line of the version file",
         [&] {
             update.server.setReply(LoopbackUpdateServer::kVersionPath,
                                    TestHttpsServer::Reply::withReason(500, tag.toUtf8()));
             pressUpgrade();
         },
         status500},
        {"status line of the download",
         [&] {
             update.server.setReply("/setup.deb", TestHttpsServer::Reply::withReason(500, tag.toUtf8()));
             page->tryUpgradeAtPath(address("/setup.deb"));
         },
         status500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgrade().onlineVersion.reset();
        // The button acts in the active window, which the last alert gives back.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        bool answered = false;
        QString message;
        Qt::TextFormat format = Qt::RichText;
        pressWhenShown(2, 1, [&](PVAlertViewController* alert) {
            answered = true;
            message = alert->textField()->text();
            format = alert->textField()->textFormat();
            grabWidget(alert->alertWindow(),
                       QStringLiteral("help-page-server-text-") + QString(c.name).replace(' ', '-'));
        });
        c.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&answered] { return answered && PVAlertViewController::currentAlert() == nullptr; }, kWaitMs));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_FALSE(upgrade().upgradeAvailable());
        EXPECT_TRUE(page->upgradeAvailableTextField()->isHidden());
        EXPECT_FALSE(zero.opened());
        timers.advance(1.0);
    }

    // A version known by other means shows as text on the upgrade line.
    upgrade().onlineVersion = "9.0.0" + tag;
    page->loadInitialState();
    QLabel* line = page->upgradeAvailableTextField();
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_TRUE(line->text().contains(tag));
    grabWidget(controller->window(), QStringLiteral("help-page-server-text-upgrade-line"));
    EXPECT_FALSE(zero.opened());
}

TEST_F(HelpPage, CancellingTheDialogCancelsTheDownloadSilently)
{
    update.server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(100'000, 'z'), 50'000));
    page->tryUpgradeAtPath(address("/big.zip"));
    PVProgressWindowController* dialog = page->progressWC();
    ASSERT_NE(dialog, nullptr);
    QPointer<PVProgressWindow> window = dialog->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Half the file arrived: the dialog shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->progressWC() == dialog && dialog->progress() == 0.5; },
                                kWaitMs));
    EXPECT_EQ(window->contentViewController()->progressTextField()->text(), "50%");
    grabWidget(window, QStringLiteral("help-page-download-progress"));

    QTest::mouseClick(window->contentViewController()->cancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->progressWC(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return PVNetworkAPI::sharedInstance().downloadTask() == nullptr; },
                                kWaitMs));
    QTest::qWait(100);
    EXPECT_TRUE(window == nullptr || !window->isVisible());
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    EXPECT_TRUE(opener.paths.isEmpty());
    EXPECT_TRUE(QDir(update.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The dialog closed by anyone but the workflow cancels the download, and
// what the download wrote is gone before the closing returns: the program's
// quit closes every window and ends right after, a display that went away
// ends the program in its last step, and the window manager's close button
// leaves no download running without its dialog. Nothing is told.
TEST_F(HelpPage, TheDialogClosedFromOutsideCancelsTheDownloadAndLeavesNothingAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(PVProgressWindow*)> close;
    };
    const Case cases[] = {
        {"the window manager closes it", [](PVProgressWindow* window) { window->close(); }},
        {"the display went away", [](PVProgressWindow*) { PVAppDelegate::windowsGoneWithTheDisplay(); }},
        // Last: it closes the settings window too.
        {"the program quits", [](PVProgressWindow*) { PVAppDelegate::closeAllWindows(); }},
    };
    update.server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(100'000, 'z'), 50'000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->tryUpgradeAtPath(address("/big.zip"));
        PVProgressWindowController* dialog = page->progressWC();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->window()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->progressWC() == dialog && dialog->progress() == 0.5; },
                                    kWaitMs));
        ASSERT_EQ(downloadFolders().size(), 1);

        c.close(dialog->window());
        EXPECT_TRUE(downloadFolders().isEmpty()) << "still there as the closing returns";

        ASSERT_TRUE(waitForDownloadEnd());
        EXPECT_EQ(PVNetworkAPI::sharedInstance().downloadTask(), nullptr);
        EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
        EXPECT_TRUE(opener.paths.isEmpty());
        EXPECT_TRUE(QDir(update.tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(page->upgradeButton()->userInteractiveEnabled());
    }
}

// The progress dialog and the alerts stand over the settings window the user
// works in, wherever it was moved; a window partly off the screen still has
// them whole on the screen.
TEST_F(HelpPage, TheDialogAndTheAlertsStandOverTheSettingsWindowWhereverItIs)
{
    update.server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(100'000, 'z'), 50'000));
    PVWindow* settings = controller->window();
    const QRect screen = settings->screen()->availableGeometry();
    struct Case
    {
        const char* name;
        QPoint topLeft;
        bool partlyOff;
    };
    const Case cases[] = {
        {"near the top left corner", screen.topLeft() + QPoint(30, 40), false},
        {"near the bottom right corner",
         screen.bottomRight() - QPoint(settings->width() + 30, settings->height() + 40), false},
        {"partly off the left edge", QPoint(screen.left() - settings->width() / 2, screen.top() + 100), true},
    };
    // Over the window: the same middle; or, for a window partly off the
    // screen, whole on the screen and over the window's part on it.
    const auto standsOver = [&](const QRect& shown) {
        const QRect window = settings->frameGeometry();
        if (!screen.contains(shown)) {
            return false;
        }
        return (window.center() - shown.center()).manhattanLength() <= 1 ||
               (window.intersects(shown) && window.top() < shown.top() && shown.bottom() < window.bottom());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->move(c.topLeft);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return settings->frameGeometry().topLeft() == c.topLeft; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

        page->tryUpgradeAtPath(address("/big.zip"));
        ASSERT_NE(page->progressWC(), nullptr);
        PVProgressWindow* dialog = page->progressWC()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QRect dialogShown = dialog->frameGeometry();
        grabScreen(QStringLiteral("help-page-dialog-over-the-window-") + QString(c.name).replace(' ', '-'));
        EXPECT_TRUE(standsOver(dialogShown)) << "dialog at " << dialogShown.x() << ", " << dialogShown.y();
        EXPECT_EQ(c.partlyOff,
                  (settings->frameGeometry().center() - dialogShown.center()).manhattanLength() > 1);
        PVNetworkAPI::sharedInstance().cancelDownload();
        ASSERT_TRUE(waitForDownloadEnd());

        reachability.setStatus(PVReachabilityStatus::NotReachable);
        QRect alertShown;
        const auto seen = std::make_shared<SeenAlert>();
        pressWhenShown(2, 1, [&, seen](PVAlertViewController* alert) {
            seen->shown = true;
            alertShown = alert->alertWindow()->frameGeometry();
        });
        // The button acts in the active window; without a window manager
        // nothing gives the activation back once the dialog has gone.
        settings->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
        pressUpgrade();
        ASSERT_TRUE(waitForAnswer(seen));
        EXPECT_TRUE(standsOver(alertShown)) << "alert at " << alertShown.x() << ", " << alertShown.y();
        reachability.setStatus(PVReachabilityStatus::Reachable);
        timers.advance(1.0);
    }
}

TEST_F(HelpPage, OneDownloadAtATimeWithTheButtonDisabledUntilItEnds)
{
    update.server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(100'000, 'z'), 50'000));
    upgrade().onlineVersion = QStringLiteral("2.0.0");
    upgrade().downloadPath = address("/big.zip");
    auto seen = answerAlert(2);
    pressUpgrade();
    ASSERT_TRUE(waitForAnswer(seen));
    PVProgressWindowController* dialog = page->progressWC();
    ASSERT_NE(dialog, nullptr);
    PVDownloadTask* task = PVNetworkAPI::sharedInstance().downloadTask();
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->progress() == 0.5; }, kWaitMs));
    // Asserted: with the button taking presses, the press below would wait
    // for an answer to its question.
    ASSERT_FALSE(page->upgradeButton()->userInteractiveEnabled());

    // A press on the button does nothing (an alert would wait here for an
    // answer); a second start, however it comes, keeps the first download.
    pressUpgrade();
    page->tryUpgradeAtPath(address("/big.zip"));
    EXPECT_EQ(page->progressWC(), dialog);
    EXPECT_EQ(PVNetworkAPI::sharedInstance().downloadTask(), task);
    EXPECT_EQ(update.server.requestedPaths(), QStringList{"/big.zip"});

    // Cancel stops it, and the button takes presses again. The button acts
    // only in the active window. The answered alert gives the activation back
    // to the window it covered, and on a loaded machine that may come after
    // the dialog took it: the user's click brings the dialog forward first.
    dialog->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->window(), kWaitMs));
    QTest::mouseClick(dialog->window()->contentViewController()->cancelButton(), Qt::LeftButton, {},
                      QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([] { return PVNetworkAPI::sharedInstance().downloadTask() == nullptr; },
                                kWaitMs));
    EXPECT_EQ(page->progressWC(), nullptr);
    EXPECT_TRUE(page->upgradeButton()->userInteractiveEnabled());
    QTest::qWait(100);
    EXPECT_TRUE(opener.paths.isEmpty());
    EXPECT_EQ(update.server.requestedPaths(), QStringList{"/big.zip"});
}

TEST_F(HelpPage, WithoutAnUpdateServerTheButtonSaysUpdatesAreNotConfigured)
{
    qunsetenv(PVUpdateServer::kBaseEnvironment);
    if (!PVUpdateServer::baseAddress().isEmpty()) {
        GTEST_SKIP() << "this build names an update server (PELVARO_UPDATE_BASE)";
    }
    const auto seen = answerAlert(1);
    pressUpgrade();
    ASSERT_TRUE(waitForAnswer(seen));
    EXPECT_EQ(seen->title, text("PV022"));
    EXPECT_EQ(seen->message, QStringLiteral("Updates are not configured."));
    EXPECT_TRUE(seen->buttonEnabled);
    EXPECT_TRUE(update.server.requestedPaths().isEmpty());
    EXPECT_EQ(page->progressWC(), nullptr);
}

TEST_F(HelpPage, OnlyFilesInsideTheDownloadsFolderAreOpened)
{
    using Kind = PVInstallOutcome::Kind;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("outside.deb");
    QFile(outside).open(QIODevice::WriteOnly);

    // Before any download no folder is trusted.
    PVInstallOutcome outcome = launch(outside);
    EXPECT_TRUE(opener.paths.isEmpty());
    EXPECT_EQ(outcome.kind, Kind::NotOpened);
    EXPECT_EQ(outcome.reason, text("Package outside the download"));

    update.server.setReply("/setup.deb", TestHttpsServer::Reply::ok("deb"));
    page->tryUpgradeAtPath(address("/setup.deb"));
    ASSERT_TRUE(waitForDownloadEnd());
    const QDir folder(page->downloadFolder());
    ASSERT_TRUE(folder.exists());
    QFile(folder.filePath("inside.deb")).open(QIODevice::WriteOnly);
    QFile(folder.filePath("notes.txt")).open(QIODevice::WriteOnly);
    QFile::link(outside, folder.filePath("link.deb"));
    QFile(update.tmp.filePath("above.deb")).open(QIODevice::WriteOnly);
    folder.mkdir("folder.deb");

    struct Case
    {
        QString path;
        Kind kind;
    };
    const Case cases[] = {
        {outside, Kind::NotOpened},
        {folder.filePath("link.deb"), Kind::NotOpened},
        {folder.filePath("folder.deb"), Kind::NotOpened},
        {folder.filePath("../above.deb"), Kind::NotOpened},
        {folder.filePath("missing.deb"), Kind::NotOpened},
        // A file that is no package is not looked at at all.
        {folder.filePath("notes.txt"), Kind::NoPackage},
        {folder.filePath("inside.deb"), Kind::Opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        opener.paths.clear();
        outcome = launch(c.path);
        EXPECT_EQ(opener.paths.size(), c.kind == Kind::Opened ? 1 : 0);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.reason.isEmpty(), c.kind != Kind::NotOpened);
    }

    // An opener that fails hands its reason on; the package stays where it
    // is, for the user to open.
    opener.succeed = false;
    outcome = launch(folder.filePath("inside.deb"));
    EXPECT_EQ(outcome.kind, Kind::NotOpened);
    EXPECT_EQ(outcome.reason, "no installer");
    EXPECT_EQ(outcome.keptIn, folder.path());
}

} // namespace

#include "PVHelpPageTest.moc"

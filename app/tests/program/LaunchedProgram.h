#pragma once

// The program as its main starts it, inside a test's child process: its
// settings and its socket in folders of its own, a simulated presenter that
// keeps acting, and what the child found wrong said when it leaves.

#include "application/PVAppDelegate.h"
#include "application/PVSingleInstance.h"
#include "device/presenterCodes.h"
#include "platform/PVSystemTray.h"
#include "platform/PVWindowCloseWatcher.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPropertyList.h"
#include "simulation/SimulatedPresenterBackend.h"
#include "support/buildPaths.h"
#include "ui/alert/PVSettingsAlert.h"
#include "ui/base/PVWindow.h"
#include "ui/controls/PVOptionButton.h"
#include "ui/pages/PVButtonSettingViewController.h"
#include "ui/window/PVMainViewController.h"
#include "ui/window/PVMainWindowController.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace launchedProgram {

inline constexpr int kWaitMs = 30'000;

/// A presenter that pairs, then clicks its hot button every second while it
/// sways left and right: whatever the button mode, it keeps acting.
inline PresenterScenario swayingPresenter()
{
    PresenterScenario scenario({.deviceNumber = 0x46, .motion = {.seed = 7, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.identity().paired().battery(70).still(0.5);
    for (int second = 0; second < 600; ++second) {
        scenario.button(presenterButtonHotClick);
        scenario.turn({0.0, 0.0, 1.0}, 0.8, 0.5).turn({0.0, 0.0, -1.0}, 0.6, 0.5);
    }
    return scenario;
}

/// What a child found wrong, said when it leaves.
class Findings
{
  public:
    void check(bool holds, const std::string& what)
    {
        if (!holds) {
            text_ += what + "\n";
        }
    }
    /// Whether the child found something wrong so far.
    bool any() const { return !text_.empty(); }
    [[noreturn]] void finish()
    {
        if (!text_.empty()) {
            std::fprintf(stderr, "%s", text_.c_str());
        }
        std::fflush(nullptr);
        _exit(text_.empty() ? 0 : 3);
    }

  private:
    std::string text_;
};

inline quint64 storedButtonMode()
{
    const QVariantList devices = PVPropertyList::readFile(PVPlistManager::settingsFilePath())
                                     .toMap()
                                     .value(QStringLiteral("Device_Status"))
                                     .toList();
    for (const QVariant& device : devices) {
        if (device.toMap().value(QStringLiteral("serial_id")).toString() == QStringLiteral("General")) {
            return device.toMap().value(QStringLiteral("button_setting")).toULongLong();
        }
    }
    return 99;
}

/// The program as its main starts it, in this child, with its settings and
/// its socket in folders of its own (the settings in `home`, the socket in
/// `runtime` when given), on a desktop with or without a tray (none: the X
/// server's own answer).
class LaunchedProgram
{
  public:
    explicit LaunchedProgram(std::optional<bool> tray, const QString& home = QString(),
                             const QString& runtime = QString())
    {
        if (!home_.isValid() || !runtime_.isValid()) {
            findings.check(false, "no scratch folders");
            findings.finish();
        }
        const QString runtimeFolder = runtime.isEmpty() ? runtime_.path() : runtime;
        ::chmod(QFile::encodeName(runtimeFolder).constData(), 0700);
        setenv("XDG_DATA_HOME", (home.isEmpty() ? home_.path() : home).toUtf8().constData(), 1);
        setenv("XDG_RUNTIME_DIR", runtimeFolder.toUtf8().constData(), 1);
        setenv("VNX_LOG_GLOBAL_LEVEL", "OFF", 1);
        // A child that waits for something that never comes says so.
        QTimer::singleShot(240'000, [this] {
            findings.check(false, "still running four minutes later");
            findings.finish();
        });
        QApplication::setQuitOnLastWindowClosed(false);
        PVSystemTray::setAvailable(tray);
        // In the runtime folder set above: the later programs look there.
        instance_.emplace();
        if (instance_->start() != PVSingleInstance::Role::Primary || !instance_->isListening()) {
            findings.check(false, "no single-program guard");
            findings.finish();
        }
        PVWindowCloseWatcher::install();
        PVAppDelegate& delegate = PVAppDelegate::shareInstance();
        // Read by the reader thread for the life of the process: never freed.
        delegate.launchParts = PVLaunchParts::application(new SimulatedPresenterBackend(swayingPresenter()));
        delegate.awakeFromNib();
        delegate.applicationDidFinishLaunching();
        PVSettingsAlertsInstall(PVPlistManager::sharedInstance());
        delegate.serveInstanceRequests(*instance_);
        const PVGlobalObjectManager& globals = PVGlobalObjectManager::sharedInstance();
        if (!QTest::qWaitFor([&] { return globals.dongleInsert() && globals.pairedState(); }, kWaitMs)) {
            findings.check(false, "the presenter did not pair");
            findings.finish();
        }
    }

    PVWindow* window() const { return PVAppDelegate::shareInstance().mainWindowController()->window(); }
    PVMainViewController* content() const
    {
        return PVAppDelegate::shareInstance().mainWindowController()->contentViewController();
    }

    /// Waits until the settings window is the active window.
    bool windowActive() const { return QTest::qWaitForWindowActive(window(), kWaitMs); }

    void chooseButtonMode(quint64 mode)
    {
        auto* page = qobject_cast<PVButtonSettingViewController*>(content()->viewControllers().at(0));
        for (PVOptionButton* option : page->optionButtons()) {
            if (option->tagInteger() == mode) {
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 5));
            }
        }
        findings.check(PVModelManager::sharedInstance().settingDevice().buttonSetting.value() == mode,
                       "the click did not choose mode " + std::to_string(mode));
    }

    /// A later program started as the user starts it; its exit status.
    int startAgain(const QStringList& arguments = {})
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QString::fromUtf8(kPelvaroProgram), arguments);
        // The loop runs meanwhile: this program answers the later one.
        if (!program.waitForStarted(kWaitMs) ||
            !QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kWaitMs)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    Findings findings;

  private:
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    std::optional<PVSingleInstance> instance_;
};

} // namespace launchedProgram

// Pelvaro: the desktop companion of the presenter.

#include "application/PVAppDelegate.h"
#include "application/PVSingleInstance.h"
#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVQtTranslations.h"
#include "log/PVTimingTrace.h"
#include "platform/PVLargeBuffers.h"
#include "platform/PVProgramEnd.h"
#include "platform/PVSessionEnvironment.h"
#include "platform/PVWindowCloseWatcher.h"
#include "platform/X11DisplayCheck.h"
#include "platform/X11DisplayLoss.h"
#include "platform/X11KeptWindowContents.h"
#include "platform/X11OverlayWindow.h"
#include "runtime/PVPresentationPrograms.h"
#include "settings/PVPlistManager.h"
#include "simulation/DemoScenario.h"
#include "simulation/SimulatedPresenterBackend.h"
#include "ui/alert/PVSessionAlert.h"
#include "ui/alert/PVSettingsAlert.h"

#include <QApplication>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void printUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: pelvaro [--simulate] [--version] [--help] [--quit]\n"
                 "  --simulate  play a simulated presenter instead of reading the receiver\n"
                 "  --version   print the version and exit\n"
                 "  --help      print this text and exit\n"
                 "  --quit      ask the running pelvaro to quit; exit 0 once it did, 1 when none runs\n");
}

// `pelvaro --quit`: asks the running program, whose user answers the quit
// question; needs no display of its own.
int quitRunningProgram(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString error;
    switch (PVSingleInstance::requestQuit(PVSingleInstance::defaultSocketPath(), &error)) {
    case PVSingleInstance::QuitOutcome::Quit:
        return 0;
    case PVSingleInstance::QuitOutcome::NoneRuns:
        std::fprintf(stderr, "pelvaro: no pelvaro runs\n");
        return 1;
    case PVSingleInstance::QuitOutcome::Stayed:
        std::fprintf(stderr, "pelvaro: the running pelvaro was asked to quit and keeps running\n");
        return 1;
    case PVSingleInstance::QuitOutcome::AlreadyAsking:
        std::fprintf(stderr, "pelvaro: the running pelvaro is already asking whether to quit\n");
        return 1;
    case PVSingleInstance::QuitOutcome::NoAnswer:
        std::fprintf(stderr, "pelvaro: the running pelvaro did not quit: %s\n", qPrintable(error));
        return 1;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool simulate = false;
    bool quit = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pelvaro %s\n", PELVARO_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--simulate") == 0) {
            simulate = true;
            continue;
        }
        if (std::strcmp(argv[i], "--quit") == 0) {
            quit = true;
            continue;
        }
        std::fprintf(stderr, "pelvaro: unknown option %s\n", argv[i]);
        printUsage(stderr);
        return 2;
    }
    if (quit) {
        return quitRunningProgram(argc, argv);
    }

    PVReturnLargeBlocksToTheSystem();
    // Every end takes one road (PVProgramEnd): a signal that comes from here
    // on ends the program once its loop runs.
    if (!PVProgramEnd::installSignalHandlers()) {
        std::fprintf(stderr, "pelvaro: cannot watch for SIGINT, SIGTERM and SIGHUP\n");
        return 1;
    }
    // A write to an X server that went (or to any peer that hung up) fails
    // with an error the program handles, instead of ending it unheard.
    std::signal(SIGPIPE, SIG_IGN);
    PVSessionEnvironment::preferXcbOnWayland();
    // Qt's X11 platform would end the process over a display it cannot reach.
    if (const std::string problem = x11DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "pelvaro: %s\n", problem.c_str());
        return 1;
    }
    // From here on a lost display ends the program by its road with status 1
    // and one line, whatever the program is doing: instead of Qt's texts,
    // abort or crash while it connects, Qt's and Xlib's exit() calls later,
    // and a main thread that waits for a step of the start-up.
    X11DisplayLoss::install();
    X11DisplayLoss::watchOnAThreadOfItsOwn();
    QApplication application(argc, argv);
    X11DisplayLoss::watchConnections();
    QApplication::setApplicationName("Pelvaro");
    QApplication::setApplicationVersion(PELVARO_VERSION);
    // The program lives in the background until the user quits it; closing
    // its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own dialogs speak the language of the program's texts.
    PVInstallQtTranslations(PVLocalizedStringManager::sharedInstance().preferredLocalization());

    // One program per user: a later start brings the running one's settings
    // window to the front and leaves. From here on every end leaves by the
    // road's last step, which takes the display's watch along.
    PVSingleInstance instance;
    QString instanceError;
    switch (instance.start(&instanceError)) {
    case PVSingleInstance::Role::HandedOver:
        PVProgramEnd::leave(0);
    case PVSingleInstance::Role::Failed:
        std::fprintf(stderr, "pelvaro: another pelvaro runs but did not answer: %s\n", qPrintable(instanceError));
        PVProgramEnd::leave(1);
    case PVSingleInstance::Role::Primary:
        if (!instance.isListening()) {
            std::fprintf(stderr, "pelvaro: running without the single-program guard: %s\n",
                         qPrintable(instanceError));
        }
        break;
    }

    PVProgramEnd end;
    if (!end.listen()) {
        std::fprintf(stderr, "pelvaro: cannot watch for SIGINT, SIGTERM and SIGHUP\n");
        PVProgramEnd::leave(1);
    }

    PVTimingTrace::startFromEnvironment();
    // Written as the program leaves, once the threads that mark it are joined.
    PVProgramEnd::atLeave(&PVTimingTrace::finish);
    PVWindowCloseWatcher::install();
    X11KeptWindowContents::install();
    PVAppDelegate& delegate = PVAppDelegate::shareInstance();
    if (simulate) {
        // Read by the reader thread for the life of the process: never freed.
        auto* presenter = new SimulatedPresenterBackend(DemoScenario::make(DemoScenario::kProgramLaps));
        delegate.launchParts = PVLaunchParts::application(presenter);
    }
    delegate.awakeFromNib();
    // Slide shows are LibreOffice Impress's, driven before the launch asks
    // for its version.
    PVPresentationPrograms::install();
    // Every X connection of the program's own is opened during the start,
    // the overlays' too: opened later, inside an overlay's drawing, a display
    // lost in that moment would have to end the program from inside it.
    X11OverlayWindow::available();
    // The presenter runtime, then the windows.
    delegate.applicationDidFinishLaunching();
    // In a Wayland session the pointer cannot be driven: say so once.
    PVSessionAlertAtLaunch(PVSessionEnvironment::current());
    // A settings file that had to be set aside, or that cannot be written,
    // is told once.
    PVSettingsAlertsInstall(PVPlistManager::sharedInstance());
    // A logout or a lost display ends the program without the question, but
    // its windows close first so the settings are stored.
    delegate.closeWindowsAtTheEnd(end);
    delegate.serveInstanceRequests(instance);
    // The loop, then the leave: the threads stopped and joined, the guard's
    // socket and lock removed, _exit with the loop's status.
    PVProgramEnd::run();
}

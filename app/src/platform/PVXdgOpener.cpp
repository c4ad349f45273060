#include "platform/PVXdgOpener.h"

#include "localisation/PVLocalizedStringManager.h"

#include <QProcess>
#include <QTimer>
#include <memory>
#include <utility>

namespace {

// xdg-open's exit statuses.
constexpr int kXdgFileNotFound = 2;
constexpr int kXdgNoProgram = 3;

QString reasonOfExit(int code, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit) {
        return PVLocalizedText("Opener ended abnormally");
    }
    switch (code) {
    case kXdgFileNotFound:
        return PVLocalizedText("Opener finds no file");
    case kXdgNoProgram:
        return PVLocalizedText("No program opens packages");
    default:
        return PVLocalizedText("Opener failed with status").arg(code);
    }
}

} // namespace

PVPackageOpener& PVPackageOpener::shared()
{
    static PVXdgOpener opener;
    return opener;
}

void PVXdgOpener::open(const QString& path, Opened opened)
{
    // Lives until xdg-open ends, which may be long after the verdict (the
    // installer it runs), and is left running when the program ends.
    auto* process = new QProcess;
    process->setProgram(QString::fromLatin1(kProgram));
    process->setArguments({path});
    // The program's own output would only mix into the application's log.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // One answer, the first to come, always from the event loop: a program
    // that cannot be started may be reported inside start().
    auto waiting = std::make_shared<Opened>(std::move(opened));
    const auto answer = [waiting](bool ok, const QString& reason) {
        if (*waiting) {
            QTimer::singleShot(0, [once = std::exchange(*waiting, {}), ok, reason] { once(ok, reason); });
        }
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             answer(false, PVLocalizedText("Opener cannot be started"));
                             process->deleteLater();
                         }
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         const bool ok = status == QProcess::NormalExit && code == 0;
                         answer(ok, ok ? QString() : reasonOfExit(code, status));
                         process->deleteLater();
                     });
    QTimer::singleShot(verdictMs_, process, [answer] { answer(true, QString()); });
    process->start();
}

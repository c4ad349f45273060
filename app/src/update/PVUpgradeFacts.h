#pragma once

// What the program knows about a newer version of itself: the answer of the
// last look at the update server, the running version, and when the user was
// last sent to the help page for an upgrade. The application delegate's
// periodic check and the help page's upgrade button both read and write
// them. Main thread only.

#include <QDateTime>
#include <QString>
#include <optional>

class PVUpgradeFacts
{
  public:
    /// The running program's facts: the shared application delegate keeps
    /// these, and the help page shows them.
    static PVUpgradeFacts& shared();

    /// The newest version the update server announced at the last check;
    /// absent when the check found none (or could not ask).
    std::optional<QString> onlineVersion;
    /// Where that version's installer is downloaded from.
    QString downloadPath;
    /// The running program's version ("1.2.3").
    QString localVersion = QStringLiteral(PELVARO_VERSION);
    /// When the user was last sent to the help page for an upgrade.
    std::optional<QDateTime> lastAskedDate;

    /// Whether onlineVersion is newer than localVersion.
    bool upgradeAvailable() const;

    /// Compares dotted versions component by component as numbers ("1.10"
    /// is newer than "1.9"). A component missing from the shorter version
    /// counts as 0, so "1.2" and "1.2.0" are the same version. Each
    /// component is read by its leading digits; one without any counts as 0.
    static bool isNewerVersion(const QString& online, const QString& local);
};

/*
 * Builds the version file's address from the base address, preferring the environment's override
 * to the built-in one, and rejects a base that is empty or is not an https address with a host.
 */
#include "update/PVUpdateServer.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVPathText.h"

#ifndef PELVARO_UPDATE_BASE
#error "PELVARO_UPDATE_BASE must name the update server's base address"
#endif

QString PVUpdateServer::baseAddress()
{
    const QString fromEnvironment = qEnvironmentVariable(kBaseEnvironment);
    // An empty variable counts as unset and falls back to the built-in value.
    return fromEnvironment.isEmpty() ? QStringLiteral(PELVARO_UPDATE_BASE) : fromEnvironment;
}

QUrl PVUpdateServer::versionFileUrl(QString* error)
{
    return versionFileUrlUnder(baseAddress(), error);
}

QUrl PVUpdateServer::versionFileUrlUnder(QString base, QString* error)
{
    if (base.isEmpty()) {
        if (error != nullptr) {
            *error = PVLocalizedStringManager::sharedInstance().localizedStringAtKey(
                QStringLiteral("Updates not configured"));
        }
        return {};
    }
    // Strict parsing refuses a malformed base instead of repairing it, so a garbled address fails
    // the check below.
    const QUrl baseUrl(base, QUrl::StrictMode);
    if (!baseUrl.isValid() || baseUrl.scheme() != QLatin1String("https") || baseUrl.host().isEmpty()) {
        if (error != nullptr) {
            *error = PVLocalizedText("Update server address not https").arg(PVBreakablePath(base));
        }
        return {};
    }
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return QUrl(base + QLatin1Char('/') + QLatin1String(kVersionFolder) + QLatin1Char('/') +
                    QLatin1String(kVersionFileName),
                QUrl::StrictMode);
}

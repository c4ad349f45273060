#include "localisation/PVQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool PVInstallQtTranslations(const QString& language)
{
    static QTranslator* installed = nullptr;
    if (installed != nullptr || QCoreApplication::instance() == nullptr) {
        return installed != nullptr;
    }
    // Qt names its files with underscores: "pt-PT" is "qtbase_pt_PT"; its
    // own fallbacks try "qtbase_pt" after it.
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

/*
 * Turns Qt's screens into PVScreens and emits changed whenever a screen is added, removed or made
 * primary, or its geometry or available geometry changes. Frames are mapped through a space built
 * from the primary screen's geometry. Display numbers come from a name table that is filled on
 * demand and only grows, so a connector name seen again keeps its number.
 */
#include "platform/PVQtScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>

PVScreenProvider& PVScreenProvider::shared()
{
    // Created once on the first call, with the application as parent, so qApp must already exist
    // by then.
    static PVQtScreenProvider* provider = new PVQtScreenProvider(qApp);
    return *provider;
}

PVQtScreenProvider::PVQtScreenProvider(QObject* parent) : PVScreenProvider(parent)
{
    // The new screen is watched before changed goes out, so its later geometry changes are heard
    // as well.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { emit changed(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { emit changed(); });
    // Screens present at construction are watched here; later ones are watched through
    // screenAdded.
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

void PVQtScreenProvider::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { emit changed(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect&) { emit changed(); });
}

QList<PVScreen> PVQtScreenProvider::screens() const
{
    const PVScreenSpace frames = space();
    QList<PVScreen> list;
    for (QScreen* screen : QGuiApplication::screens()) {
        list.append(convert(screen, frames));
    }
    return list;
}

std::optional<PVScreen> PVQtScreenProvider::mainScreen() const
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr || QGuiApplication::screens().isEmpty()) {
        return std::nullopt;
    }
    return convert(primary, space());
}

PVScreenSpace PVQtScreenProvider::space() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? PVScreenSpace(QRectF(primary->geometry())) : PVScreenSpace();
}

PVScreen PVQtScreenProvider::convert(QScreen* screen, const PVScreenSpace& space) const
{
    // QRectF of a QRect spans whole pixels: its right edge is x + width.
    PVScreen result;
    result.name = screen->name();
    result.displayID = numberOf(result.name);
    result.frame = space.frameOf(QRectF(screen->geometry()));
    result.visibleFrame = space.frameOf(QRectF(screen->availableGeometry()));
    result.scaleFactor = screen->devicePixelRatio();
    result.builtIn = PVScreen::isBuiltInConnector(result.name);
    return result;
}

quint32 PVQtScreenProvider::numberOf(const QString& name) const
{
    const auto found = numbers_.constFind(name);
    if (found != numbers_.constEnd()) {
        return *found;
    }
    // The number follows the table's size: the first name seen gets 1 and the second gets 2. Names
    // never leave the table, so numbers are not reused.
    const quint32 number = static_cast<quint32>(numbers_.size()) + 1;
    numbers_.insert(name, number);
    return number;
}

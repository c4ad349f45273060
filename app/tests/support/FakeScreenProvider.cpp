/*
 * Holds a test-set screen list and remembers the main screen by display ID, so adding or removing
 * other screens keeps it. Each of setScreens, addScreen and removeScreen emits changed once, even
 * when nothing changed.
 */
#include "support/FakeScreenProvider.h"

PVScreen FakeScreenProvider::screen(const QString& name, quint32 displayID, const QRectF& frame)
{
    PVScreen result;
    result.name = name;
    result.displayID = displayID;
    result.frame = frame;
    result.visibleFrame = frame;
    result.builtIn = PVScreen::isBuiltInConnector(name);
    return result;
}

std::optional<PVScreen> FakeScreenProvider::mainScreen() const
{
    for (const PVScreen& screen : screens_) {
        // When the main screen was removed, or none was chosen, this finds nothing; a screen
        // re-added with the same ID is main again.
        if (mainID_ == screen.displayID) {
            return screen;
        }
    }
    return std::nullopt;
}

PVScreenSpace FakeScreenProvider::space() const
{
    const std::optional<PVScreen> main = mainScreen();
    if (!main.has_value()) {
        return PVScreenSpace();
    }
    // The runtime's origin at desktop x 0, the main screen's top at desktop y 0.
    const QRectF& frame = main->frame;
    // A main frame (0, 100, 1280, 800) gives the space (0, 0, 1280, 900).
    return PVScreenSpace(QRectF(0, 0, frame.width(), frame.y() + frame.height()));
}

void FakeScreenProvider::setScreens(QList<PVScreen> screens, int mainIndex)
{
    screens_ = std::move(screens);
    mainID_ = mainIndex >= 0 && mainIndex < screens_.size() ? std::optional(screens_[mainIndex].displayID)
                                                            : std::nullopt;
    emit changed();
}

void FakeScreenProvider::addScreen(const PVScreen& screen)
{
    screens_.append(screen);
    emit changed();
}

void FakeScreenProvider::removeScreen(quint32 displayID)
{
    screens_.removeIf([displayID](const PVScreen& screen) { return screen.displayID == displayID; });
    emit changed();
}

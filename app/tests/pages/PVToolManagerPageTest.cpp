/*
 * Tests the tool manager tab against a presenter set as paired, at battery level 80 and firmware
 * 1.4.2 before the window opens, so the page's first load reads those values. The report helpers
 * change the device model and then post the matching dongle notification, which is the order the
 * page expects. The tests check the firmware and battery texts, the battery icon chosen for each
 * level, and the layout of the presenter icons. They also check the cover container that hides the
 * details when the level is unknown or the presenter unpairs, and that the page reloads stored
 * values when its tab is shown again.
 */
#include "SettingsWindowFixture.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVImageView.h"
#include "platform/PVNotFound.h"
#include "support/WidgetShots.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVPresenterIcon.h"
#include "ui/pages/PVBatteryImages.h"
#include "ui/pages/PVPresenterList.h"
#include "ui/pages/PVToolManagerViewController.h"

#include <QLabel>

namespace {

// Expected texts are built from the same localized keys the page uses, so the checks hold in any
// language.
QString localized(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(key);
}

// The tool manager tab shown, a presenter paired with a known battery level
// and firmware, as the event handler leaves the model before it posts.
class ToolManagerPage : public SettingsWindow
{
  protected:
    void SetUp() override
    {
        SettingsWindow::SetUp();
        // Index 2 of the view controllers is the page that clickTab(2) brings up.
        page = qobject_cast<PVToolManagerViewController*>(main->viewControllers()[2]);
        ASSERT_NE(page, nullptr);
        app.globals.setPairedState(true);
        app.settingDevice().setBattery(80);
        app.settingDevice().setFirmwareVersion(QStringLiteral("1.4.2"));
        open();
        clickTab(2);
        // Flushes queued main-thread work so the tab's first load has finished before any test
        // reads it.
        runMainQueue();
    }

    // The test reads the page right after the post without running the main queue, so the battery
    // and firmware notifications must update the page synchronously.
    void reportBattery(quint64 level)
    {
        app.settingDevice().setBattery(level);
        post(kPVDongleNotificationNameBattery);
    }
    void reportFirmware(std::optional<QString> version)
    {
        app.settingDevice().setFirmwareVersion(std::move(version));
        post(kPVDongleNotificationNameFirmwareVersion);
    }
    // Unlike the other two helpers, this one runs the main queue after posting before the test
    // looks at the page.
    void reportPaired(bool paired)
    {
        app.globals.setPairedState(paired);
        post(kPVDongleNotificationNameHasWaked);
        runMainQueue();
    }
    // Grabs the whole window, not the widget, so the colour includes anything painted over the
    // widget, such as the cover container.
    QColor pixelAt(QWidget* widget, QPoint point) const
    {
        return grabWidget(controller->window()).pixelColor(widget->mapTo(controller->window(), point));
    }

    PVToolManagerViewController* page = nullptr;
};

TEST_F(ToolManagerPage, ShowsThePairedPresenterItsFirmwareAndBattery)
{
    EXPECT_FALSE(page->seconde2Container()->isVisible());
    EXPECT_EQ(page->fwVersionTextField()->text(), localized("PV020") + ": 1.4.2");
    EXPECT_EQ(page->batteryTextField()->text(), localized("PV021") + ": 80%");
    // At level 80, which lies between 63 and 87, the page shows the ba75 icon.
    EXPECT_EQ(page->batteryImageName(), "ba75");
    EXPECT_EQ(page->batteryImageView()->image(), batteryImage("ba75"));
    EXPECT_EQ(page->presenterList()->firstIconOpacity(), 1.0);

    const QImage shot = grabWidget(controller->window(), "tool-manager-page");
    PVPresenterIcon* icon = page->presenterList()->icons()[0];
    // A point one pixel below the middle of the first icon's top edge, where its frame is drawn in
    // the theme blue, within a colour tolerance of 40.
    const QPoint frameTop = icon->mapTo(controller->window(), QPoint(icon->width() / 2, 1));
    EXPECT_TRUE(sameColor(shot.pixelColor(frameTop), themeBlueColor(), 40))
        << describe(shot.pixelColor(frameTop));
}

TEST_F(ToolManagerPage, FiveEqualSquareIconsTwentyApartOnlyTheFirstShown)
{
    const QList<PVPresenterIcon*> icons = page->presenterList()->icons();
    ASSERT_EQ(icons.size(), 5);
    const int side = icons[0]->width();
    EXPECT_GT(side, 20);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(icons[i]->tagInteger(), quint64(i));
        EXPECT_EQ(icons[i]->style(), 1u);
        // With side 60, for example, icon 2 sits at x = 2 × 80 = 160, y = 0.
        EXPECT_EQ(icons[i]->geometry(), QRect(i * (side + 20), 0, side, side));
        EXPECT_EQ(icons[i]->isVisible(), i == 0);
    }
    // The row fills the list's width, up to the rounding of five sides.
    const int rest = page->presenterList()->viewport()->width() - (icons[4]->geometry().right() + 1);
    EXPECT_GE(rest, 0);
    EXPECT_LT(rest, 5);
    // Reloads keep the same five icons.
    page->loadState();
    // The same pointers, so a reload reuses the icons instead of making new ones.
    EXPECT_EQ(page->presenterList()->icons(), icons);
}

TEST_F(ToolManagerPage, BatteryLevelsPickTheirIconInEighthSteps)
{
    const struct
    {
        quint64 level;
        const char* icon;
    } cases[] = {{12, "ba0"},  {13, "ba25"},  {37, "ba25"},   {38, "ba50"},   {62, "ba50"}, {63, "ba75"},
                 {87, "ba75"}, {88, "ba100"}, {100, "ba100"}, {150, "ba100"}, {0, "ba0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        reportBattery(c.level);
        EXPECT_EQ(page->batteryImageName(), c.icon);
        EXPECT_EQ(page->batteryImageView()->image(), batteryImage(c.icon));
        EXPECT_EQ(page->batteryTextField()->text(), localized("PV021") + QString(": %1%").arg(c.level));
        EXPECT_TRUE(page->batteryImageView()->isVisible());
    }
    grabWidget(controller->window(), "tool-manager-battery-0");
}

TEST_F(ToolManagerPage, TheBatteryIconsDifferInTheirFill)
{
    const QStringList names = {"ba0", "ba25", "ba50", "ba75", "ba100"};
    for (int i = 0; i < names.size(); ++i) {
        const QImage image = batteryImage(names[i]);
        ASSERT_FALSE(image.isNull()) << names[i].toStdString();
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(image, batteryImage(names[j]))
                << names[i].toStdString() << " " << names[j].toStdString();
        }
    }
    // A name outside the five icons gives a null image.
    EXPECT_TRUE(batteryImage("ba10").isNull());
}

TEST_F(ToolManagerPage, AnEmptyOrMissingFirmwareVersionKeepsTheOneShown)
{
    reportFirmware(QStringLiteral("2.0.1"));
    const QString shown = localized("PV020") + ": 2.0.1";
    EXPECT_EQ(page->fwVersionTextField()->text(), shown);
    // An empty string and a missing value are both ignored, so the shown text and fmverstr keep
    // 2.0.1.
    for (const std::optional<QString>& version : {std::optional<QString>(""), std::optional<QString>()}) {
        reportFirmware(version);
        EXPECT_EQ(page->fwVersionTextField()->text(), shown);
        EXPECT_EQ(page->fmverstr(), "2.0.1");
    }
}

TEST_F(ToolManagerPage, AnUnknownBatteryLevelCoversTheDetailsWithTheMessage)
{
    // The notification path only raises the cover with the localized PV044 message.
    reportBattery(PVNotFound);
    EXPECT_TRUE(page->seconde2Container()->isVisible());
    EXPECT_EQ(page->containerMessageLabel()->text(), localized("PV044"));
    // The details under it keep what they showed.
    EXPECT_EQ(page->batteryTextField()->text(), localized("PV021") + ": 80%");

    // Told directly, the level hides the icon and the text.
    page->setBattery(PVNotFound);
    EXPECT_TRUE(page->batteryImageView()->isHidden());
    EXPECT_TRUE(page->batteryTextField()->isHidden());
    // A known level lowers the cover and shows the icon again. Level 40 lies between 38 and 62, so
    // the icon is ba50.
    reportBattery(40);
    EXPECT_FALSE(page->seconde2Container()->isVisible());
    EXPECT_TRUE(page->batteryImageView()->isVisible());
    EXPECT_EQ(page->batteryImageName(), "ba50");
}

TEST_F(ToolManagerPage, APresenterThatUnpairsWhileShownIsCoveredAndItsIconFades)
{
    PVPresenterIcon* icon = page->presenterList()->icons()[0];
    const QPoint frameTop(icon->width() / 2, 1);
    EXPECT_TRUE(sameColor(pixelAt(icon, frameTop), themeBlueColor(), 40));

    // The first icon fades to opacity 0 but keeps its place, so the pixel at its frame becomes
    // white.
    reportPaired(false);
    EXPECT_TRUE(page->seconde2Container()->isVisible());
    EXPECT_EQ(page->containerMessageLabel()->text(), localized("PV044"));
    EXPECT_EQ(page->presenterList()->firstIconOpacity(), 0.0);
    EXPECT_TRUE(icon->isVisible()) << "the icon keeps its place";
    EXPECT_EQ(pixelAt(icon, frameTop), QColor(Qt::white));
    grabWidget(controller->window(), "tool-manager-unpaired");

    reportPaired(true);
    EXPECT_FALSE(page->seconde2Container()->isVisible());
    EXPECT_EQ(page->presenterList()->firstIconOpacity(), 1.0);
}

TEST_F(ToolManagerPage, LeavingTheTabAndComingBackShowsWhatWasStoredMeanwhile)
{
    // While another tab is shown, the page ignores the notifications. On return it reads the
    // stored 30, which gives ba25, and 1.5.0.
    clickTab(0);
    reportBattery(30);
    reportFirmware(QStringLiteral("1.5.0"));
    EXPECT_EQ(page->batteryTextField()->text(), localized("PV021") + ": 80%") << "not observed while away";
    clickTab(2);
    EXPECT_EQ(page->batteryTextField()->text(), localized("PV021") + ": 30%");
    EXPECT_EQ(page->batteryImageName(), "ba25");
    EXPECT_EQ(page->fwVersionTextField()->text(), localized("PV020") + ": 1.5.0");
}

} // namespace

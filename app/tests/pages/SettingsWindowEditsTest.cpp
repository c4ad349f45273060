// Every action of the settings window, closed every way: Cancel and Esc put
// back what was stored when the window opened, in the settings file, in the
// document folder, in effect and on the pages when the window opens again;
// every other way of closing keeps the edit.

#include "PointerStyleFixture.h"
#include "device/presenterState.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPropertyList.h"
#include "support/AlertAnswer.h"
#include "support/DesktopClose.h"
#include "support/ReadOnlyFolder.h"
#include "support/WidgetShots.h"
#include "ui/base/PVWindowButtonContainer.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"
#include "ui/controls/DXSlider.h"
#include "ui/controls/PVOptionButton.h"
#include "ui/controls/PVPresentDesktopItem.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/pages/PVButtonSettingViewController.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QMenu>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <map>
#include <set>

namespace {

/// (button mode, pointer size, pointer speed, screen choice, style id).
using Choices = std::array<quint64, 5>;
/// The files of a folder: name, and a digest of what each holds.
using FolderFiles = std::map<std::string, std::string>;

// What the settings file holds as the window opens: a user's own choices,
// two custom images of which the first is chosen.
constexpr Choices kStored{2, 2, 4, 0, 6};
// The seven records made in SetUp: 1 to 4 with tag 0, 5 with tag 2 (the import tile) and 6 and 7
// with tag 1 (the custom images). The ids are listed in sorted order because storedStyleIds sorts
// what it reads.
const std::vector<quint64> kStoredStyleIds{1, 2, 3, 4, 5, 6, 7};
/// The tiles of the stored styles, built-in, custom, import.
const std::vector<quint64> kStoredTiles{1, 2, 3, 4, 6, 7, 5};

// The seven ways the settings window can be closed. Each test case uses one of them after one
// action.
enum class Closing
{
    Cancel,
    EscapeKey,
    Ok,
    ReturnKey,
    CloseButton,
    MinimiseButton,
    DesktopClose,
};

struct Way
{
    Closing closing;
    const char* name;
    // True only for Cancel and Esc. Those two must restore everything stored when the window
    // opened, and every other way keeps the edit.
    bool putsBack;
};

const Way kWays[] = {
    {Closing::Cancel, "Cancel", true},
    {Closing::EscapeKey, "Esc", true},
    {Closing::Ok, "OK", false},
    {Closing::ReturnKey, "Return", false},
    {Closing::CloseButton, "CloseButton", false},
    {Closing::MinimiseButton, "MinimiseButton", false},
    {Closing::DesktopClose, "DesktopClose", false},
};

// Declared ahead because Action holds a pointer to a function that takes a WindowEdits, and
// kActions is defined after the class.
class WindowEdits;

// One user action and what a keeping close must leave behind: the five choices in file and device,
// the sorted style ids, and how the document folder changed.
struct Action
{
    const char* name;
    void (*act)(WindowEdits&);
    /// What a way of closing that keeps the edits stores.
    Choices kept;
    std::vector<quint64> keptStyleIds;
    // The net number of new files in the document folder. Added files are counted after
    // subtracting the removed ones.
    qsizetype imagesAdded;
    std::set<std::string> imagesRemoved;
};

// Googletest prints parameters through these overloads, so failures name the action and the way
// instead of dumping raw bytes.
void PrintTo(const Action& action, std::ostream* out)
{
    *out << action.name;
}
void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

// The using declarations make inherited protected members public, so the capture-less lambdas in
// kActions can call them through a WindowEdits reference.
class WindowEdits : public PointerStylePage, public ::testing::WithParamInterface<std::tuple<Action, Way>>
{
  public:
    using PointerStylePage::click;
    using PointerStylePage::clickTab;
    using PointerStylePage::page;
    using PointerStylePage::tileOf;

    // Puts two images into the document folder, blue mine and green theirs, which are the files of
    // styles 6 and 7. The magenta picture to import is saved in a temporary folder outside the
    // document folder. The test later asserts that the document folder holds exactly these two
    // files apart from the settings file.
    void SetUp() override
    {
        PointerStylePage::SetUp();
        ASSERT_TRUE(picture.isValid());
        buttonPage = qobject_cast<PVButtonSettingViewController*>(main->viewControllers()[0]);
        ASSERT_NE(buttonPage, nullptr);
        for (const auto& [name, color] : {std::pair{"mine", Qt::blue}, std::pair{"theirs", Qt::green}}) {
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(color);
            ASSERT_TRUE(image.save(PVFilePathManager::filePath(name), "PNG"));
        }
        QImage chosen(24, 24, QImage::Format_ARGB32);
        chosen.fill(Qt::magenta);
        ASSERT_TRUE(chosen.save(picture.filePath("chosen.png"), "PNG"));
        setStyleRecords({{1, 0, "pointer_red_dot"},
                         {2, 0, "pointer_green_dot"},
                         {3, 0, "pointer_blue_ring"},
                         {4, 0, "pointer_yellow_spot"},
                         {5, 2, "pointer_import_tile"},
                         {6, 1, "mine"},
                         {7, 1, "theirs"}});
        // The General device record, filled field by field from kStored in the order of Choices.
        const QVariantMap general{{"_id", 1},
                                  {"serial_id", "General"},
                                  {"button_setting", kStored[0]},
                                  {"pointer_size", kStored[1]},
                                  {"pointer_speed", kStored[2]},
                                  {"present_desktop", kStored[3]},
                                  {"pointer_style_id", kStored[4]}};
        app.store.updateToWholeData(QVariantList{general}, "Device_Status");
        // Loads the stored record into the settings device. The next call sets the button-only
        // flag for mode 2, so it starts at 0.
        app.models.settingGeneralSettings();
        setButtonOnlyModeForButtonMode(kStored[0]);
        // Both the file and the device must match kStored before any action; otherwise every later
        // comparison would be meaningless.
        ASSERT_EQ(storedChoices(), kStored);
        ASSERT_EQ(deviceChoices(), kStored);
    }

    // The user's actions, as the user does them.
    void chooseButtonMode(quint64 mode)
    {
        clickTab(0);
        click(buttonPage->optionButtons()[static_cast<int>(mode)]);
    }
    void clickTick(DXSlider* slider, quint64 index)
    {
        clickTab(1);
        // Clicks at the centre of the tick mark, so the slider lands exactly on that index.
        QTest::mouseClick(slider, Qt::LeftButton, {}, slider->centerPointAtTickMarkIndex(index).toPoint());
    }
    void resetAnsweringYes()
    {
        clickTab(1);
        // Two windows run: the settings window and the alert over it.
        pressWhenShown(2, 2);
        click(page->resetButton());
        bringTheWindowForward();
    }
    /// An alert gives the activation back only to a window that had it
    /// when the alert came: the user's click brings the window forward.
    void bringTheWindowForward()
    {
        controller->window()->activateWindow();
        // Waits up to 20 seconds for activation, then advances the test timers so pending timed
        // work runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window(), 20'000));
        timers.advance(1.0);
    }
    void importPicture()
    {
        clickTab(1);
        // Tile 5 is the import tile: clicking it opens the scripted chooser, which answers with
        // chosen.png. The new style gets id 8, as the expected values in kActions show.
        click(tileOf(5));
        panel.answer(QStringList{picture.filePath("chosen.png")});
    }
    void deleteByMenu(quint64 id)
    {
        clickTab(1);
        ASSERT_NE(tileOf(id), nullptr);
        // The right-click opens the tile's context menu. The first action is triggered only after
        // the menu is the active popup, and runMainQueue lets the deletion finish.
        QTest::mouseClick(tileOf(id), Qt::RightButton, {}, QPoint(10, 10));
        QMenu* menu = tileOf(id)->contextMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, 20'000));
        menu->actions()[0]->trigger();
        menu->close();
        runMainQueue();
    }

    void closeThe(Closing way)
    {
        // The window is brought forward first so clicks and key presses reach it. Key presses go
        // to the focused widget, or to the window when nothing has focus.
        bringTheWindowForward();
        PVWindowButtonContainer* titleButtons = main->titleView()->buttonContainer();
        QWidget* focus =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : controller->window();
        switch (way) {
        case Closing::Cancel:
            click(main->cancelButton());
            break;
        case Closing::EscapeKey:
            QTest::keyClick(focus, Qt::Key_Escape);
            break;
        case Closing::Ok:
            click(main->okButton());
            break;
        case Closing::ReturnKey:
            QTest::keyClick(focus, Qt::Key_Return);
            break;
        case Closing::CloseButton:
            click(titleButtons->closeButton());
            break;
        case Closing::MinimiseButton:
            click(titleButtons->minimizeButton());
            break;
        case Closing::DesktopClose:
            ASSERT_TRUE(askToCloseAsTheDesktopDoes(controller->window()));
            break;
        }
        // Every way, minimising included, counts as closed once the window is no longer visible,
        // waiting up to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->window()->isVisible(); }, 20'000));
    }

    // What the file, the folder, the settings device and the window hold.
    QVariantMap settingsFile() const { return PVPropertyList::readFile(app.folder.settingsFile()).toMap(); }
    std::string settingsFileText() const { return PVPropertyList::toXml(settingsFile()).toStdString(); }
    Choices storedChoices() const
    {
        for (const QVariant& record : settingsFile().value("Device_Status").toList()) {
            const QVariantMap map = record.toMap();
            if (map.value("serial_id") == "General") {
                return {map.value("button_setting").toULongLong(), map.value("pointer_size").toULongLong(),
                        map.value("pointer_speed").toULongLong(), map.value("present_desktop").toULongLong(),
                        map.value("pointer_style_id").toULongLong()};
            }
        }
        // Without a General record all five choices are 0, which differs from kStored and every
        // kept value, so the comparison fails.
        return {};
    }
    /// The ids of the stored style records, in order.
    std::vector<quint64> storedStyleIds() const
    {
        std::vector<quint64> ids;
        for (const QVariant& record : settingsFile().value("Pointer_Style").toList()) {
            ids.push_back(record.toMap().value("_id").toULongLong());
        }
        // Sorting makes the comparison with keptStyleIds independent of the order the records were
        // written in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    /// Every file of the document folder but the settings file, by name.
    FolderFiles documentFiles() const
    {
        FolderFiles files;
        // Hidden files are listed too. The settings file is skipped, and each other file is keyed
        // by name with a SHA-256 digest, so any change of content shows as a different value.
        const QFileInfoList entries = QDir(app.folder.document()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            QFile file(entry.filePath());
            if (entry.filePath() != QFileInfo(app.folder.settingsFile()).filePath() &&
                file.open(QIODevice::ReadOnly)) {
                files[entry.fileName().toStdString()] =
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString();
            }
        }
        return files;
    }
    Choices deviceChoices() const
    {
        const PVDevice& device = app.settingDevice();
        return {device.buttonSetting.value(), device.pointerSize(), device.pointerSpeed.value(),
                device.presentDesktop(), chosenId()};
    }
    /// What the pages show once the window opens again.
    Choices shownAfterReopening()
    {
        open();
        clickTab(0);
        // 99 stays when no option is selected. The style is 99 unless exactly one tile is marked,
        // so a missing or doubled selection fails the comparison.
        quint64 mode = 99;
        for (PVOptionButton* option : buttonPage->optionButtons()) {
            mode = option->selected() ? option->tagInteger() : mode;
        }
        clickTab(1);
        quint64 screen = 99;
        for (PVPresentDesktopItem* item : page->presentDesktopItems()) {
            screen = item->selected() ? item->tagInteger() : screen;
        }
        const std::vector<quint64> marked = selectedTiles();
        return {mode, page->sizeSlider()->currentTickMark(), page->speedSlider()->currentTickMark(), screen,
                marked.size() == 1 ? marked.front() : 99};
    }
    std::vector<quint64> shownTiles() const
    {
        std::vector<quint64> ids;
        for (PVPointStyleItem* tile : tiles()) {
            if (!tile->isHidden()) {
                ids.push_back(tile->tagInteger());
            }
        }
        return ids;
    }

    PVButtonSettingViewController* buttonPage = nullptr;
    /// Where the picture to import comes from.
    QTemporaryDir picture;
};

// Each kept entry follows the order of Choices. For example, EverythingAtOnce picks mode 4, and
// the reset sets size 1, speed 2, screen 2 and style 1. The import then adds and chooses 8, the
// deletion of 6 leaves 8 chosen, and the speed tick sets 3, giving {4, 1, 3, 2, 8}.
const Action kActions[] = {
    {"ButtonMode", [](WindowEdits& t) { t.chooseButtonMode(1); }, {1, 2, 4, 0, 6}, kStoredStyleIds, 0, {}},
    {"PointerStyle",
     [](WindowEdits& t) {
         t.clickTab(1);
         t.click(t.tileOf(3));
     },
     {2, 2, 4, 0, 3},
     kStoredStyleIds,
     0,
     {}},
    {"PointerSize",
     [](WindowEdits& t) { t.clickTick(t.page->sizeSlider(), 0); },
     {2, 0, 4, 0, 6},
     kStoredStyleIds,
     0,
     {}},
    {"PointerSpeed",
     [](WindowEdits& t) { t.clickTick(t.page->speedSlider(), 1); },
     {2, 2, 1, 0, 6},
     kStoredStyleIds,
     0,
     {}},
    {"ScreenChoice",
     [](WindowEdits& t) {
         t.clickTab(1);
         t.click(t.page->presentDesktopItems()[2]);
     },
     {2, 2, 4, 2, 6},
     kStoredStyleIds,
     0,
     {}},
    {"Reset", [](WindowEdits& t) { t.resetAnsweringYes(); }, {2, 1, 2, 2, 1}, kStoredStyleIds, 0, {}},
    {"Import", [](WindowEdits& t) { t.importPicture(); }, {2, 2, 4, 0, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, 1, {}},
    {"DeleteAStyle",
     [](WindowEdits& t) { t.deleteByMenu(7); },
     {2, 2, 4, 0, 6},
     {1, 2, 3, 4, 5, 6},
     0,
     {"theirs"}},
    {"DeleteTheChosenStyle",
     [](WindowEdits& t) { t.deleteByMenu(6); },
     {2, 2, 4, 0, 7},
     {1, 2, 3, 4, 5, 7},
     0,
     {"mine"}},
    {"ImportThenDeleteIt",
     [](WindowEdits& t) {
         // Style 8 is imported and then deleted, so no file is added, the ids return to the stored
         // seven, and the choice moves to 7.
         t.importPicture();
         t.deleteByMenu(8);
     },
     {2, 2, 4, 0, 7},
     kStoredStyleIds,
     0,
     {}},
    {"EveryPageVisited",
     [](WindowEdits& t) {
         t.clickTab(0);
         t.click(t.buttonPage->pointerStyleButton());
         t.clickTab(2);
         t.clickTab(3);
     },
     kStored,
     kStoredStyleIds,
     0,
     {}},
    {"EverythingAtOnce",
     [](WindowEdits& t) {
         t.chooseButtonMode(4);
         t.resetAnsweringYes();
         t.importPicture();
         t.deleteByMenu(6);
         t.clickTick(t.page->speedSlider(), 3);
     },
     // The imported image stays chosen: another style was deleted.
     {4, 1, 3, 2, 8},
     {1, 2, 3, 4, 5, 7, 8},
     1,
     {"mine"}},
};

// The baseline is taken before the window opens. HasFatalFailure stops the test when a helper's
// ASSERT failed inside the action or the close.
TEST_P(WindowEdits, CancelAndEscPutBackWhatWasStoredWhenTheWindowOpenedEveryOtherCloseKeepsTheEdit)
{
    const Action& action = std::get<0>(GetParam());
    const Way& way = std::get<1>(GetParam());
    const std::string fileBefore = settingsFileText();
    const FolderFiles folderBefore = documentFiles();
    // Only the two custom images, mine and theirs, are in the folder at the start.
    ASSERT_EQ(folderBefore.size(), 2u);
    open();
    action.act(*this);
    ASSERT_FALSE(HasFatalFailure());
    closeThe(way.closing);
    ASSERT_FALSE(HasFatalFailure());

    // After Cancel or Esc the file text, the folder digests, the device, the button-only flag, the
    // reopened pages and the tile order must all equal the opening state.
    if (way.putsBack) {
        EXPECT_EQ(settingsFileText(), fileBefore);
        EXPECT_EQ(documentFiles(), folderBefore);
        EXPECT_EQ(deviceChoices(), kStored) << "in effect";
        EXPECT_EQ(buttonOnlyMode.load(), 0) << "the stored cursor mode moves the pointer";
        EXPECT_EQ(shownAfterReopening(), kStored);
        EXPECT_EQ(shownTiles(), kStoredTiles);
        grabWidget(controller->window(), QStringLiteral("reopened-after-%1-%2").arg(way.name, action.name));
        return;
    }
    EXPECT_EQ(storedChoices(), action.kept);
    EXPECT_EQ(storedStyleIds(), action.keptStyleIds);
    const FolderFiles folderAfter = documentFiles();
    std::set<std::string> removed;
    for (const auto& [name, bytes] : folderBefore) {
        if (folderAfter.count(name) == 0) {
            removed.insert(name);
        } else {
            EXPECT_EQ(folderAfter.at(name), bytes) << name;
        }
    }
    EXPECT_EQ(removed, action.imagesRemoved);
    // For Import: 3 − 2 + 0 = 1. For EverythingAtOnce: 2 − 2 + 1 = 1, because the new image
    // replaced the deleted mine.
    EXPECT_EQ(static_cast<qsizetype>(folderAfter.size() - folderBefore.size() + removed.size()),
              action.imagesAdded);
    EXPECT_EQ(deviceChoices(), action.kept) << "in effect";
    // The button-only flag is expected to be 1 exactly when the kept button mode is 0 or 1.
    EXPECT_EQ(buttonOnlyMode.load(), action.kept[0] <= 1 ? 1 : 0);
    EXPECT_EQ(shownAfterReopening(), action.kept);
}

// 12 actions × 7 ways give 84 cases, each named as action_way, such as Import_Esc.
INSTANTIATE_TEST_SUITE_P(EveryActionClosedEveryWay, WindowEdits,
                         ::testing::Combine(::testing::ValuesIn(kActions), ::testing::ValuesIn(kWays)),
                         [](const ::testing::TestParamInfo<std::tuple<Action, Way>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Cancel writes nothing, so a settings folder that cannot be written is no
// failure to tell of; OK, which stores, tells it.
TEST_F(PointerStylePage, CancelIntoAFolderThatCannotBeWrittenTellsOfNoFailure)
{
    std::vector<PVSettingsNotice::Failure> told;
    // The list of reported failures is never cleared between the three closes, so each expectation
    // covers every notice reported so far.
    app.store.setNoticeHandler([&told](const PVSettingsNotice& notice) { told.push_back(notice.failure); });
    const auto fileBytes = [this] {
        QFile file(app.folder.settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());
    // The document folder is made read-only, so any attempt to store fails.
    const ReadOnlyFolder readOnly(app.folder.document());
    ASSERT_TRUE(readOnly.made());
    const struct
    {
        const char* name;
        std::function<void()> close;
        std::vector<PVSettingsNotice::Failure> told;
    } ways[] = {
        {"Cancel", [this] { click(main->cancelButton()); }, {}},
        {"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, {}},
        // Last: the store tells each kind of notice once.
        {"OK", [this] { click(main->okButton()); }, {PVSettingsNotice::Failure::FileNotWritten}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        openOnPage();
        // A style and a speed are changed so that there is something to store.
        click(tileOf(3));
        QTest::mouseClick(page->speedSlider(), Qt::LeftButton, {},
                          page->speedSlider()->centerPointAtTickMarkIndex(0).toPoint());
        // Esc is sent to the focused widget, so one must exist.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        way.close();
        ASSERT_FALSE(controller->window()->isVisible());
        EXPECT_EQ(told, way.told);
        // Even after OK the file keeps its original bytes, because the folder cannot be written.
        EXPECT_EQ(fileBytes(), before);
    }
}

} // namespace

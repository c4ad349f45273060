#pragma once

// The presenter's button modes: what its hot button does. Each mode has one
// row in kPVButtonModes, which the settings, the receiver's mode report, the
// button setting page and the tutorial read; the runtime switches on the
// enum (without a default, so the compiler names every switch a new mode
// must join). A new mode is an enumerator and a row.

#include <array>
#include <cstddef>
#include <optional>

// The underlying type is quint64's (unsigned long long) without pulling Qt
// into this layer: the settings store the mode as that number.
enum PVButtonMode : unsigned long long
{
    PVButtonModeBlackout = 0,
    PVButtonModeSlideShow = 1,
    PVButtonModeCursor = 2,
    PVButtonModeHighlighter = 3,
    PVButtonModeMagnifier = 4,
};

/// A mode's section of the tutorial page.
struct PVButtonModeTutorialEntry
{
    /// The section's place on the page (0 first) and of its link.
    int position;
    /// The small icon before the link and the section title.
    const char* icon;
    /// The step picture and its height over width.
    const char* step;
    double stepRatio;
    /// Where the "hold and move" caption lies over the picture, as a factor of
    /// the caption's height; 0 for no caption.
    double captionCentreYFactor;
};

struct PVButtonModeDescriptor
{
    PVButtonMode mode;
    /// The text's key: the option on the button setting page, and the link
    /// and section title of the tutorial.
    const char* labelKey;
    PVButtonModeTutorialEntry tutorial;
    /// False for a mode that needs only the buttons: the receiver is then
    /// asked for no motion.
    bool usesMotion;
    /// The option's place on the button setting page (0 first).
    int choiceIndex;
};

// The step pictures' names do not follow the titles; each picture shows the
// mode of the section it belongs to.
inline constexpr PVButtonModeDescriptor kPVButtonModes[] = {
    {PVButtonModeBlackout, "PV002", {1, "BlackOut", "Pelvaro_StartEnd", 0.5579710006713867, 0.0}, false, 0},
    {PVButtonModeSlideShow, "PV003", {0, "Start Stop", "Pelvaro_Blackout", 0.256038635969162, 0.0}, false, 1},
    {PVButtonModeCursor, "PV052", {3, "Cursor", "Pelvaro_Magnifier", 1.2874395847320557, 1.43}, true, 2},
    {PVButtonModeHighlighter, "PV046", {4, "Highlighter ", "Pelvaro_Pen", 1.3389830589294434, 1.45}, true, 3},
    {PVButtonModeMagnifier, "PV045", {2, "Magnify", "Pelvaro_MouseClick", 1.2881356477737427, 1.43}, true, 4},
};

/// How many button modes there are; their values run from 0 to one less.
inline constexpr int kPVButtonModeCount = static_cast<int>(std::size(kPVButtonModes));

/// The mode of a stored number, none for a number that names no mode.
constexpr std::optional<PVButtonMode> buttonModeOf(unsigned long long stored)
{
    if (stored >= static_cast<unsigned long long>(kPVButtonModeCount)) {
        return std::nullopt;
    }
    return static_cast<PVButtonMode>(stored);
}

/// The row of `mode`.
constexpr const PVButtonModeDescriptor& buttonModeDescriptor(PVButtonMode mode)
{
    return kPVButtonModes[mode];
}

/// The modes in the order of the button setting page's options.
constexpr std::array<PVButtonMode, kPVButtonModeCount> buttonModesByChoice()
{
    std::array<PVButtonMode, kPVButtonModeCount> modes{};
    for (const PVButtonModeDescriptor& row : kPVButtonModes) {
        modes[static_cast<std::size_t>(row.choiceIndex)] = row.mode;
    }
    return modes;
}

/// The modes in the order of the tutorial's sections.
constexpr std::array<PVButtonMode, kPVButtonModeCount> buttonModesByTutorialPosition()
{
    std::array<PVButtonMode, kPVButtonModeCount> modes{};
    for (const PVButtonModeDescriptor& row : kPVButtonModes) {
        modes[static_cast<std::size_t>(row.tutorial.position)] = row.mode;
    }
    return modes;
}

namespace pvButtonModeTable {

constexpr bool rowsInModeOrder()
{
    for (int i = 0; i < kPVButtonModeCount; ++i) {
        if (kPVButtonModes[i].mode != static_cast<PVButtonMode>(i)) {
            return false;
        }
    }
    return true;
}

// Each place 0 to count-1 taken by exactly one row.
template <typename Place> constexpr bool placesOnceEach(Place place)
{
    for (int wanted = 0; wanted < kPVButtonModeCount; ++wanted) {
        int rows = 0;
        for (const PVButtonModeDescriptor& row : kPVButtonModes) {
            rows += place(row) == wanted ? 1 : 0;
        }
        if (rows != 1) {
            return false;
        }
    }
    return true;
}

} // namespace pvButtonModeTable

static_assert(pvButtonModeTable::rowsInModeOrder(), "kPVButtonModes holds one row per mode, in enum order");
static_assert(pvButtonModeTable::placesOnceEach([](const PVButtonModeDescriptor& row) { return row.choiceIndex; }),
              "every option place of the button setting page is taken once");
static_assert(pvButtonModeTable::placesOnceEach(
                  [](const PVButtonModeDescriptor& row) { return row.tutorial.position; }),
              "every section place of the tutorial is taken once");

/*
 * Maps DsfWriter's column type and unit enums to the text that channel definitions print, and
 * escapes single characters for text inside a line. The tables are indexed directly by enum value,
 * and static_asserts tie their sizes to the last enumerator, so an enumerator added without a
 * table row fails to compile. Ids outside the tables print as placeholder strings instead of
 * indexing past them.
 */
#include "dsfWriter/dsfVocabulary.h"

#include <iterator>

namespace vnx::dsf {

namespace {

struct Column
{
    const char* name;
    const char* dims;
};

// Indexed by DsfWriter::ColumnType_e.
constexpr Column kColumns[] = {
    {"ACTIVITY", "xyz"},
    {"AAR_S", "x"},
    {"AAR_P", "0123456789"},
    {"ANG_POS_GLOBAL", "wxyz"},
    {"ANG_POS_GEOMAG", "wxyz"},
    {"ANG_POS_GAME", "wxyz"},
    {"ANG_POS_ACCURACY", "x"},
    {"ANG_VEL", "xyz"},
    {"BUTTON_STATE", "x"},
    {"DELTA_WHEEL", "x"},
    {"CURSOR_OFFSCREEN_DISTANCE", "x"},
    {"CURSOR_POS", "xy"},
    {"CURSOR_VEL", "xy"},
    {"EULER", "xyz"},
    {"GRAVITY", "xyz"},
    {"LIN_ACC", "xyz"},
    {"LIN_ACC_GRAVITY", "xyz"},
    {"MAG", "xyz"},
    {"POINTER_STATE", "x"},
    {"TEMPERATURE", "x"},
    {"TICK_FUSION", "x"},
    {"TICK_INPUT", "x"},
    {"MAG_ACCURACY", "x"},
    {"PRESSURE", "x"},
    {"STAIR_STATUS", "x"},
    {"STEP_ON_STAIR", "x"},
    {"TAP_DETECTED", "xyz"},
    {"STEP_DETECTED", "x"},
    {"STEP_COUNTER", "x"},
    {"STABILITY", "x"},
    {"PICKUP", "x"},
    {"FLIP", "x"},
    {"TILT", "x"},
    {"SHAKE", "x"},
    {"CIRCLE", "x"},
    {"SIGNIFICANT_MOTION", "x"},
    {"POCKET", "x"},
    {"SLEEP", "x"},
    {"SAMPLE_ID", "x"},
    {"TIME", "x"},
    {"STATUS", "x"},
};
static_assert(std::size(kColumns) == DsfWriter::STATUS + 1);

// Indexed by DsfWriter::Units_e.
constexpr const char* kUnits[] = {"m/s^2",   "ADC",     "deg",        "rad",     "rad/s", "uT",
                                  "mickeys", "px",      "quaternion", "samples", "s",     "state",
                                  "degc",    "integer", "percent",    "hPa",     ""};
static_assert(std::size(kUnits) == DsfWriter::UNIT_NONE + 1);

const Column* findColumn(DsfWriter::ColumnType_e type)
{
    // The unsigned cast turns a negative id into a large index, so one comparison rejects both
    // ends; e.g. -1 becomes UINT_MAX and yields null.
    const auto index = static_cast<unsigned>(type);
    return index < std::size(kColumns) ? &kColumns[index] : nullptr;
}

} // namespace

const char* columnName(DsfWriter::ColumnType_e type)
{
    const Column* column = findColumn(type);
    return column != nullptr ? column->name : "UNKNOWN";
}

const char* columnDims(DsfWriter::ColumnType_e type)
{
    const Column* column = findColumn(type);
    return column != nullptr ? column->dims : "?";
}

const char* unitName(DsfWriter::Units_e unit)
{
    const auto index = static_cast<unsigned>(unit);
    return index < std::size(kUnits) ? kUnits[index] : "?";
}

EscapedChar escapeChar(char c)
{
    // Characters written as a backslash and a letter.
    constexpr struct
    {
        char raw;
        char letter;
    } kEscapes[] = {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\v', 'v'},
                    {'\f', 'f'}, {'\r', 'r'}, {'"', '"'},  {'\\', '\\'}};
    // The escape table is checked before the control test, because tab, line feed and the others
    // listed are control characters that must keep their letter form instead of becoming "?".
    for (const auto& escape : kEscapes) {
        if (c == escape.raw) {
            return {{'\\', escape.letter}, 2};
        }
    }
    const auto byte = static_cast<unsigned char>(c);
    // DEL counts as a control character too; bytes 0x80 and above pass unchanged.
    if (byte < 0x20 || byte == 0x7F) {
        return {{'?', 0}, 1};
    }
    return {{c, 0}, 1};
}

} // namespace vnx::dsf

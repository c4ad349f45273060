/*
 * Reads a settings value as a whole number of 0 or more: signed integers unless negative, unsigned
 * ones as they are, reals only when finite, whole and below 2^64, text only when all decimal
 * digits that fit.
 */
#include "settings/PVSettingsNumber.h"

#include <algorithm>
#include <cmath>

std::optional<quint64> PVSettingsUnsigned(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A negative value gives none rather than wrapping: -1 would otherwise become 2^64-1.
        if (value.toLongLong() >= 0) {
            return static_cast<quint64>(value.toLongLong());
        }
        return std::nullopt;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double: {
        const double real = value.toDouble();
        // 2^64: the first whole number past what the settings hold.
        if (std::isfinite(real) && real >= 0 && real < 18446744073709551616.0 && std::floor(real) == real) {
            return static_cast<quint64>(real);
        }
        return std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Any sign, point or inner blank makes the text none.
        const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        // `fits` stays false when the digits pass 64 bits, as "18446744073709551616" does, so that
        // text gives none.
        bool fits = false;
        const quint64 number = digitsOnly ? text.toULongLong(&fits) : 0;
        return fits ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

/*
 * Decides which stored DCD form, if any, init may restore from. acceptDcd copies the offered bytes
 * into the union inside AcceptedDcd, trying the gyro-only form before the nine-axis one. It then
 * judges the learned fields and compares the SCD CRC-32 the form carries with the one in use. The
 * accessors read only that copy, and each hands out a part only when the status is SUCCESS, so a
 * form learned with another SCD is reported but never used.
 */
#include "calibration/dcdAcceptance.h"

#include <cstring>

#include "calibration/dcdFieldRules.h"

#include "common/statusCode.h"

namespace vnx {

namespace {

/// Copies the form when `available` bytes hold it and it validates there.
template <typename Form>
bool copyIfValid(const vnx_dcdData_s* dcd, std::size_t available,
                 const Form* (*validate)(const vnx_dcdData_s*), Form& copy)
{
    // The length test comes first so validate never reads beyond the bytes the caller vouched for;
    // with 184 available, for example, the 260-byte form is refused without being read.
    if (available < sizeof(Form) || validate(dcd) == nullptr) {
        return false;
    }
    std::memcpy(&copy, dcd, sizeof copy);
    return true;
}

} // namespace

AcceptedDcd acceptDcd(const vnx_dcdData_s* dcd, std::size_t available, std::uint32_t scdCrc)
{
    AcceptedDcd accepted;
    // With no block or too few bytes for the common head, the status stays WARNING_INVALID_DCD and
    // the form stays None.
    if (dcd == nullptr || available < sizeof(vnx_dcdData_s)) {
        return accepted;
    }
    std::uint32_t storedScdCrc = 0;
    if (copyIfValid(dcd, available, dcdAlg4MinFixedValidateAndCast, accepted.block_.gyroOnly)) {
        accepted.form_ = AcceptedDcd::Form::GyroOnly;
        storedScdCrc = accepted.block_.gyroOnly.scdCrc;
    } else if (copyIfValid(dcd, available, dcdAlg49AxisFixedValidateAndCast, accepted.block_.nineAxis)) {
        accepted.form_ = AcceptedDcd::Form::NineAxis;
        storedScdCrc = accepted.block_.nineAxis.scdCrc;
    } else {
        return accepted;
    }
    // Sealed is not yet sane: a learned offset of 100 rad/s would turn a
    // device at rest. A form holding what no sensor can is no DCD.
    const bool nineAxis = accepted.form_ == AcceptedDcd::Form::NineAxis;
    const dcdAlg4MinFixedInnards_s& innards =
        nineAxis ? accepted.block_.nineAxis.innards : accepted.block_.gyroOnly.innards;
    if (!dcdLearnedFieldsAreSane(innards, nineAxis ? &accepted.block_.nineAxis.magAmpCal : nullptr,
                                 nineAxis ? &accepted.block_.nineAxis.accOffsetCal : nullptr)) {
        accepted.form_ = AcceptedDcd::Form::None;
        return accepted;
    }
    // On a mismatch form_ stays set, so callers can still see which form arrived, while the status
    // keeps every accessor returning null.
    accepted.status_ = storedScdCrc == scdCrc ? VNX_STATUS_SUCCESS : VNX_STATUS_WARNING_DCD_SCD_MISMATCH;
    return accepted;
}

const dcdAlg4MinFixedInnards_s* AcceptedDcd::innards() const
{
    if (status_ != VNX_STATUS_SUCCESS) {
        return nullptr;
    }
    return form_ == Form::GyroOnly ? &block_.gyroOnly.innards : &block_.nineAxis.innards;
}

const dcdAlg49AxisFixed_s* AcceptedDcd::nineAxis() const
{
    return status_ == VNX_STATUS_SUCCESS && form_ == Form::NineAxis ? &block_.nineAxis : nullptr;
}

const dcdMagAmpCal_s* AcceptedDcd::magnetometer() const
{
    const dcdAlg49AxisFixed_s* full = nineAxis();
    return full != nullptr ? &full->magAmpCal : nullptr;
}

const dcdAccOffsetCal_s* AcceptedDcd::accelerometer() const
{
    const dcdAlg49AxisFixed_s* full = nineAxis();
    return full != nullptr ? &full->accOffsetCal : nullptr;
}

} // namespace vnx

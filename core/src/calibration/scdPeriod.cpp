/*
 * Finds an SCD's sample period: the stored period when the format word marks it present and
 * usable, else the 8 ms default.
 */
#include "calibration/scdPeriod.h"

#include <cstdint>

#include "calibration/scdAcceptance.h"

float vnx::scdSamplePeriodS(const scdGen4FloatInnards_s& innards)
{
    if (innards.formatWord != VNX_SCD_FORMAT_WORD)
        return kDefaultScdPeriodS;
    return isUsableScdPeriodS(innards.period) ? innards.period : kDefaultScdPeriodS;
}

extern "C" int32_t vnx_scdGetPeriod(const vnx_scdData_s* scd)
{
    // A refused block gives 8000 microseconds.
    return vnx::acceptScd(scd, SIZE_MAX).periodUs();
}

/*
 * Runs one scalar Kalman filter per active rate channel. The filter keeps the gyroscope offset x
 * and its variance P, and its phase and role decide how each step is weighted. processNormal is
 * the main step: calcRsVar builds the measurement variance R and a skip flag per channel,
 * updateWithConstraint applies the gain, then the confidence evaluator sees the residual and
 * updatePhase may promote the filter. Other entry points handle start-up, table offsets and
 * samples the caller refuses. setDcd and getDcd move x and P to and from the stored state,
 * according to the role.
 */
#include "gyroBias/ZroKfMin.h"

#include "common/NodeManager.h"
#include "gyroBias/sharedConstants.h"

namespace vnx {

namespace {

using gyroBias::kUnknown;

// Stored states for which the "Check" role discards its stored offset and starts learning again.
bool isUntrustedRestoreState(std::uint32_t state)
{
    switch (state) {
    case 5:
    case 7:
    case 11:
    case 17:
    case 18:
    case 19:
        return true;
    default:
        return false;
    }
}

} // namespace

ZroKfMin::ZroKfMin(KfRole_e role) : role_(role)
{
    // The node is keyed by the address of confidence_; the destructor removes it by that same
    // address.
    NodeManager::getInstance().addNode(this, &confidence_, NodeInterface::NODE_SUBNODE,
                                       "EvaluateRsZroConvergeConfidence");
}

ZroKfMin::~ZroKfMin()
{
    NodeManager::getInstance().removeNode(static_cast<const void*>(&confidence_));
}

void ZroKfMin::restart(const StaticCalConstants_t& constants)
{
    // Resets the phase to start and x to zero. P is seeded on all three slots, active or not.
    state_ = State{};
    for (int c = 0; c < 3; ++c)
        state_.p[c] = constants.rFloor[c];
}

void ZroKfMin::init(const FixedPointCal::Output& cal, const StaticCalConstants_t& constants)
{
    rsChannels_ = constants.rsChannels;
    confidence_.init(cal, rsChannels_);
    restart(constants);
}

void ZroKfMin::addPDueToPowerGap(Fp32 v)
{
    // Only the start phase widens its variance after a power gap; restored and running filters
    // keep P.
    if (state_.phase != KF_PHASE_START)
        return;
    for (int c = 0; c < rsChannels_; ++c)
        state_.p[c] += v;
}

void ZroKfMin::restoreFrom(const dcdAlg4MinFixedInnards_s& innards)
{
    state_.phase = KF_PHASE_RESTORED;
    // Only active channels are read; entries of inactive channels keep their previous values.
    for (int c = 0; c < rsChannels_; ++c) {
        state_.x[c] = Fp32(innards.zro[c]);
        state_.p[c] = Fp32(innards.zroVariance[c]);
    }
}

void ZroKfMin::setDcd(const FixedPointCal::Output& cal, const StaticCalConstants_t& constants,
                      const dcdAlg4MinFixedInnards_s& innards)
{
    rsChannels_ = constants.rsChannels;
    confidence_.init(cal, rsChannels_);
    switch (role_) {
    case KF_ROLE_MAIN:
    case KF_ROLE_CHECK_RESTORED:
        restoreFrom(innards);
        break;
    case KF_ROLE_CHECK:
        // States reached before "Check" had converged: its stored offset is
        // no second opinion, so it learns again.
        if (isUntrustedRestoreState(innards.state)) {
            restart(constants);
        } else {
            restoreFrom(innards);
        }
        break;
    case KF_ROLE_CHECK2:
        break;
    }
}

void ZroKfMin::getDcd(dcdAlg4MinFixedInnards_s& innards) const
{
    for (int c = 0; c < rsChannels_; ++c) {
        // "Main" writes the offset, its variance and the second offset slot. "Check" writes only
        // the second slot. The other roles write nothing.
        if (role_ == KF_ROLE_MAIN) {
            innards.zro[c] = state_.x[c].value();
            innards.zroVariance[c] = state_.p[c].value();
            innards.zro2[c] = state_.x[c].value();
        } else if (role_ == KF_ROLE_CHECK) {
            innards.zro2[c] = state_.x[c].value();
        }
    }
}

void ZroKfMin::calcRsVar(const TimeVaryingConstants_t& tv, const Vector3& r, const Vector3& d,
                         const CalcPeak2Peak::Output& stats, Vector3& rVar, bool* skip) const
{
    const Fp32 unknown(kUnknown);
    // Without valid window statistics every channel gets the unknown variance, but none is
    // skipped.
    if (!stats.valid) {
        for (int c = 0; c < 3; ++c) {
            skip[c] = false;
            rVar[c] = unknown;
        }
        return;
    }
    for (int c = 0; c < rsChannels_; ++c) {
        skip[c] = false;
        const Fp32 s = stats.spread[c];
        Fp32 v;
        if (state_.phase == KF_PHASE_START) {
            // Start phase: half the window spread is taken as the sigma. For example, a spread of
            // 0.01 rad/s gives v = 0.005 and R = 2.5e-5, before the floor.
            v = Fp32(0.5f) * s;
        } else {
            const Fp32 e = abs(r[c] - state_.x[c]);
            if (state_.phase == KF_PHASE_RESTORED && e > tv.zroSpan) {
                // A restored offset far from the rate: inflate R with the
                // distance, and beyond the outlier limit do not update at all.
                v = e < tv.outlierLimit ? s + e * e * tv.invZroSpan : unknown + e;
            } else {
                v = s + e;
            }
        }
        if (v < unknown) {
            rVar[c] = v * v;
            if (s <= Fp32(kParams.quietSpreadRadPerS)) {
                // Rotation about y shows as acceleration along z and back:
                // a shaken companion axis means this rate is not at rest.
                const int axis = rsAxisOfChannel(c, rsChannels_);
                // Only the y and z rates have a companion acceleration axis; an x-axis rate is
                // never skipped here.
                const Fp32 companion = axis == 1 ? d[2] : (axis == 2 ? d[1] : Fp32(0.0f));
                if (axis != 0 && companion > Fp32(kParams.disturbedAccVar))
                    skip[c] = true;
            }
        } else {
            rVar[c] = unknown;
            skip[c] = true;
        }
        // The noise floor applies to every active channel, including skipped ones.
        rVar[c] = max(rVar[c], tv.rFloor[c]);
    }
}

Fp32 ZroKfMin::computeKalmanGain(Fp32 p, Fp32 rVar)
{
    const Fp32 total = p + rVar;
    // A zero total would give 0/0; the largest gain is returned instead.
    if (total == Fp32(0.0f))
        return Fp32(kParams.maxGain);
    return min(p / total, Fp32(kParams.maxGain));
}

void ZroKfMin::updateWithConstraint(const TimeVaryingConstants_t& tv, const Vector3& r, const Vector3& w,
                                    const Vector3& rVar, const bool* skip)
{
    const Fp32 zero(0.0f);
    for (int c = 0; c < rsChannels_; ++c) {
        const Fp32 e = r[c] - state_.x[c];
        // A skipped channel takes no process noise, so its P does not grow on that sample.
        Fp32 p = state_.p[c] + (skip[c] ? zero : tv.qPerSample);
        Fp32 k;
        switch (state_.phase) {
        case KF_PHASE_START: {
            const Fp32 g = max(w[c], tv.weightFloor);
            p = max(p, tv.pFloorPhase1);
            k = computeKalmanGain(p, rVar[c]);
            const Fp32 e2 = e * e;
            // Example: with P = 1e-4 and e = 0.1, e^2 = 0.01 exceeds 16P = 0.0016, so k shrinks to
            // 0.16 k.
            if (e2 > Fp32(kParams.outlierSigmaSq) * p)
                k = Fp32(kParams.outlierSigmaSq) * p * k / e2;
            // A gain at or above the cap is held at the cap. Below it, the gain is lifted to at
            // least the update weight, which is never below weightFloor.
            k = k >= Fp32(kParams.startGainCap) ? Fp32(kParams.startGainCap) : max(k, g);
            break;
        }
        case KF_PHASE_RESTORED:
            p += skip[c] ? zero : tv.qPhase2;
            k = computeKalmanGain(p, rVar[c]);
            break;
        case KF_PHASE_RUNNING:
        default:
            // Comparisons written so that an unordered cap (NaN) leaves the
            // value as it is.
            if (tv.pCapPhase3 < p)
                p = tv.pCapPhase3;
            k = computeKalmanGain(p, rVar[c]);
            if (tv.gainCapPhase3 < k)
                k = tv.gainCapPhase3;
            k = max(k, tv.gainFloor);
            break;
        }
        state_.x[c] += k * e;
        p = (Fp32(1.0f) - k) * p;
        // The posterior variance is floored, so P never reaches zero and the gain never collapses.
        state_.p[c] = p < Fp32(kParams.minVariance) ? Fp32(kParams.minVariance) : p;
    }
}

std::uint8_t ZroKfMin::updatePhase()
{
    // Any nonzero confidence moves the filter to the running phase. Nothing here moves it back.
    const std::uint8_t level = confidence_.get();
    if (level != 0)
        state_.phase = KF_PHASE_RUNNING;
    return level;
}

void ZroKfMin::processNormal(const TimeVaryingConstants_t& tv, const Vector3& r, const Vector3& d,
                             const Vector3& w, const CalcPeak2Peak::Output& stats)
{
    Vector3 rVar{};
    bool skip[3] = {false, false, false};
    calcRsVar(tv, r, d, stats, rVar, skip);
    updateWithConstraint(tv, r, w, rVar, skip);
    confidence_.process(r, state_.x, role_);
    updatePhase();
}

void ZroKfMin::processBeforeBuffersAreFull(const Vector3& xRef, const Vector3& r, const Vector3& w,
                                           Fp32 varianceLimit, RsMoveAverage& average, bool moved)
{
    Vector3 spread{};
    average.processWithStats(r, w, state_.x, spread);
    for (int c = 0; c < rsChannels_; ++c) {
        // Example: a limit of 1e-4 (rad/s)^2 makes any spread above 0.02 rad/s count as motion.
        if (moved || spread[c] * spread[c] > Fp32(4.0f) * varianceLimit) {
            // The device moved: the running mean is no offset.
            state_.p[c] = varianceLimit;
            state_.x[c] = xRef[c];
        } else {
            const Fp32 half = Fp32(0.5f) * spread[c];
            // A quiet channel takes (spread/2)^2 as P, at least the minimum variance.
            state_.p[c] = max(half * half, Fp32(kParams.minVariance));
        }
    }
}

void ZroKfMin::processRefused(const Vector3& r)
{
    confidence_.process(r, state_.x, role_);
    updatePhase();
}

void ZroKfMin::discardStart(const Vector3& xRef, Fp32 variance)
{
    // Only a start-phase estimate is discarded; restored and running estimates stay.
    if (state_.phase != KF_PHASE_START)
        return;
    for (int c = 0; c < rsChannels_; ++c) {
        state_.x[c] = xRef[c];
        state_.p[c] = variance;
    }
}


void ZroKfMin::processDeviceOnTable(const TimeVaryingConstants_t& tv, bool consistent, const Vector3& m)
{
    const std::uint8_t level = confidence_.get();
    if (consistent) {
        // A consistent table offset replaces x only while the confidence is still 0. In every case
        // the confidence goes up by one.
        if (level == 0)
            for (int c = 0; c < rsChannels_; ++c)
                state_.x[c] = m[c];
        confidence_.set(static_cast<std::uint8_t>(level + 1));
    } else {
        for (int c = 0; c < rsChannels_; ++c) {
            // An inconsistent table offset replaces x and P on every active channel. The role then
            // decides the confidence and the phase; "Check restored" keeps both.
            state_.x[c] = m[c];
            state_.p[c] = tv.pOnTable[c];
        }
        switch (role_) {
        case KF_ROLE_MAIN:
            confidence_.set(1);
            break;
        case KF_ROLE_CHECK:
            confidence_.set(0);
            state_.phase = KF_PHASE_RESTORED;
            break;
        case KF_ROLE_CHECK2:
            confidence_.set(0);
            state_.phase = KF_PHASE_START;
            break;
        case KF_ROLE_CHECK_RESTORED:
            break;
        }
    }
    // This is why "Main", set to confidence 1, ends up running, while "Check" and "Check2" stay in
    // their reset phase.
    updatePhase();
}

void ZroKfMin::isZroConsistent(const TimeVaryingConstants_t& tv, const Vector3& m, bool& consistent,
                               Vector3& difference) const
{
    consistent = true;
    for (int c = 0; c < 3; ++c) {
        difference[c] = Fp32(0.0f);
        if (c >= rsChannels_)
            continue;
        difference[c] = abs(m[c] - state_.x[c]);
        // Written as a negated comparison, so a NaN difference counts as inconsistent.
        if (!(difference[c] <= tv.consistencyLimit))
            consistent = false;
    }
}

} // namespace vnx

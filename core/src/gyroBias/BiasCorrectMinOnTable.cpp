/*
 * Checks a window's mean rate `m`, taken while the device lies on a table, against the Kalman
 * filters that are running (`main_`, `check_` only in the check role, and `check2_`). Filters that
 * agree with `m` learn from it. When all three run at full confidence, only the output filter is
 * asked, and `onTable` is raised only on its agreement. When no asked filter agrees,
 * `tableRestart` stores `m` as the best state, feeds the widest disagreement into aging and
 * initial variance, adds that variance to each filter and clears the saved best.
 */
#include <cstring>

#include "gyroBias/BiasCorrectMin.h"

namespace vnx {

namespace {

using gyroBias::kUnknown;
using Vector3 = qdVectorFixed::Vector3;

// Takes the per-channel maximum, so a restart covers the worst disagreement on each channel:
// (1,2,0) and (3,0,1) give (3,2,1).
Vector3 largerPerChannel(const Vector3& a, const Vector3& b)
{
    Vector3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = max(a[c], b[c]);
    return out;
}

} // namespace

void BiasCorrectMin::handleOnTable(const ZroKfMin::TimeVaryingConstants_t& tv, const Vector3& m,
                                   std::uint8_t& onTable)
{
    constexpr auto kRunning = ZroKfMin::KF_PHASE_RUNNING;
    // Set before any branch, so every path leaves `referenceOffset` at this table mean.
    state_.referenceOffset = m;
    onTable = 0;

    const bool mainRuns = main_.phase() == kRunning;
    const bool checkRuns = check_.phase() == kRunning;
    const bool check2Runs = check2_.phase() == kRunning;
    const int running = int(mainRuns) + int(check_.role() == KF_ROLE_CHECK && checkRuns) + int(check2Runs);

    bool mainOk = false;
    Vector3 mainDiff{};
    switch (running) {
    case 0:
        // No filter runs: "Main" learns from the table as if consistent.
        main_.processDeviceOnTable(tv, true, m);
        return;
    case 1:
        // One filter counts as running, but only "Main" is tested.
        main_.isZroConsistent(tv, m, mainOk, mainDiff);
        if (mainOk) {
            main_.processDeviceOnTable(tv, true, m);
            return;
        }
        tableRestart(tv, m, mainDiff);
        return;
    case 2: {
        // Two run: each learns with its own verdict, and the restart happens only if both refuse.
        ZroKfMin& second = checkRuns ? check_ : check2_;
        bool secondOk = false;
        Vector3 secondDiff{};
        main_.isZroConsistent(tv, m, mainOk, mainDiff);
        second.isZroConsistent(tv, m, secondOk, secondDiff);
        if (mainOk || secondOk) {
            main_.processDeviceOnTable(tv, mainOk, m);
            second.processDeviceOnTable(tv, secondOk, m);
            return;
        }
        tableRestart(tv, m, largerPerChannel(mainDiff, secondDiff));
        return;
    }
    default:
        break;
    }

    // All three run.
    if (main_.confidenceLevel() == 3 && check_.confidenceLevel() == 3 && check2_.confidenceLevel() == 3) {
        // Fully converged filters are not taught by the table; it only confirms the output
        // estimate.
        bool ok = false;
        Vector3 diff{};
        output_->isZroConsistent(tv, m, ok, diff);
        if (ok) {
            onTable = 1;
            return;
        }
        tableRestart(tv, m, diff);
        return;
    }
    bool checkOk = false;
    bool check2Ok = false;
    Vector3 checkDiff{};
    Vector3 check2Diff{};
    main_.isZroConsistent(tv, m, mainOk, mainDiff);
    check_.isZroConsistent(tv, m, checkOk, checkDiff);
    check2_.isZroConsistent(tv, m, check2Ok, check2Diff);
    if (mainOk || checkOk || check2Ok) {
        main_.processDeviceOnTable(tv, mainOk, m);
        check_.processDeviceOnTable(tv, checkOk, m);
        check2_.processDeviceOnTable(tv, check2Ok, m);
        return;
    }
    tableRestart(tv, m, largerPerChannel(largerPerChannel(mainDiff, checkDiff), check2Diff));
}

void BiasCorrectMin::tableRestart(const ZroKfMin::TimeVaryingConstants_t& tv, const Vector3& m,
                                  const Vector3& difference)
{
    // No filter accepts the table offset: restart from it as a stored state
    // of full confidence.
    const int rsChannels = coefficients_.rsChannels;
    dcdAlg4MinFixedInnards_s table;
    // Zeroed so fields left unset, and channels at or beyond `rsChannels`, hold zero in the stored
    // state.
    std::memset(&table, 0, sizeof table);
    for (int c = 0; c < rsChannels; ++c) {
        table.zro[c] = m[c].value();
        table.zroVariance[c] = tv.pOnTable[c].value();
        table.zro2[c] = m[c].value();
    }
    table.temperature = state_.temperature.current.value();
    table.state = BCM_STATE_BEST;
    setDcd(table);

    // The disagreement is how far the offset has wandered.
    Fp32 largest = difference[0];
    // Sigma is the largest |offset| plus disagreement; channels beyond `rsChannels` add no offset.
    // With |m|=0.5 and difference 0.2, sigma is 0.7 and the variance 0.49.
    Fp32 sigma = abs(m[0]) + difference[0];
    for (int c = 1; c < 3; ++c) {
        const Fp32 mc = c < rsChannels ? abs(m[c]) : Fp32(0.0f);
        largest = max(largest, difference[c]);
        sigma = max(sigma, mc + difference[c]);
    }
    state_.agingEffect = largest;
    // Squared only below `kUnknown`; otherwise the variance is capped at `kUnknown`.
    state_.initialVariance = sigma < Fp32(kUnknown) ? sigma * sigma : Fp32(kUnknown);
    main_.addPDueToPowerGap(state_.initialVariance);
    check_.addPDueToPowerGap(state_.initialVariance);
    check2_.addPDueToPowerGap(state_.initialVariance);

    dcdAlg4MinFixedInnardsSetEmpty(&state_.best);
    state_.written = 0;
}

} // namespace vnx

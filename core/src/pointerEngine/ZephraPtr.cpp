/*
 * Moves an integer pointer from input samples and reports its position, visibility and a button
 * state code. Relative samples just add their delta. Userframe and camera samples also carry an
 * orientation, which PointerAlignment maps to the screen to steer the motion and, in alignment
 * modes 2 and 3, to follow the device off screen through a virtual position. The pointer stays
 * inside internalLimits_, which can extend past the visible pointerLimits_; updateResult reports
 * positions outside the latter as hidden, with a distance. Tracing goes to one process-wide
 * callback.
 */
#include "pointerEngine/ZephraPtr.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <new>

#include "common/NodeManager.h"
#include "cursorBlocks/pointerCounts.h"
#include "numerics/saturatingCast.h"

namespace vnx {

namespace {

constexpr float kShakePull = 0.85f; // each shake keeps 85 % of the distance to the centre
constexpr float kHalfPi = 1.5707964f;
constexpr std::size_t kTraceLineBytes = 512;

// Both values are shared by every engine in the process and read with relaxed order on each check.
std::atomic<int> traceLevel{0};
std::atomic<ZephraPtr_TraceCallback> traceCallback{nullptr};

// True when a callback is set and the level reaches the requested one; trace() sets the level to 0
// whenever it is given no callback.
bool tracing(int level)
{
    return traceCallback.load(std::memory_order_relaxed) != nullptr &&
           traceLevel.load(std::memory_order_relaxed) >= level;
}

// Clamps in 64 bits before narrowing, so the sum of two int32 values passed in never wraps.
std::int32_t clampInt(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

/// The rectangle from (x, y) of the given size, computed in 64 bits and cut
/// to what 32-bit pixel coordinates hold: its far edges, and so its centre,
/// fit in 32 bits however large the bounds a client sends.
ZephraPtr_Bounds clippedBounds(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    // Example: x 2,000,000,000 and width 500,000,000 give a right edge of INT32_MAX, so the width
    // becomes 147,483,647.
    const std::int32_t left = clampInt(x, INT32_MIN, INT32_MAX);
    const std::int32_t top = clampInt(y, INT32_MIN, INT32_MAX);
    const std::int64_t right = clampInt(x + width, INT32_MIN, INT32_MAX);
    const std::int64_t bottom = clampInt(y + height, INT32_MIN, INT32_MAX);
    return {left, top, clampInt(right - left, INT32_MIN, INT32_MAX),
            clampInt(bottom - top, INT32_MIN, INT32_MAX)};
}

ZephraPtr_Bounds clippedBounds(const ZephraPtr_Bounds& b)
{
    return clippedBounds(b.x, b.y, b.width, b.height);
}

/// How far a coordinate lies from an origin, without 32-bit overflow.
float offsetFrom(std::int32_t coordinate, std::int32_t origin)
{
    // Example: coordinate INT32_MAX against origin −1 differ by 2^31, which an int32 subtraction
    // could not hold.
    return static_cast<float>(static_cast<std::int64_t>(coordinate) - origin);
}

bool insideRange(float v, float upper)
{
    // Both ends are inclusive, and NaN is always outside.
    return v >= 0.0f && v <= upper;
}

PointerAlignment::Quaternion orientationOf(const ZephraPtr_ProcessDeltaUserframeData& data)
{
    // The four values are taken in order as e[0..3], which PointerAlignment reads as w, x, y, z.
    return {data.angularPosition[0], data.angularPosition[1], data.angularPosition[2],
            data.angularPosition[3]};
}

} // namespace

struct ZephraPtr::MotionStep
{
    float p[2];            ///< pointer before the motion, internal-limit coordinates
    std::int32_t moved[2]; ///< p' after the whole-pixel motion
    bool edge[2];          ///< p' at an edge of the internal limits
};

// The alignment is first sized from internalLimits_ as constructed; setBounds replaces it if the
// size changes. A failed zephraBms_init throws std::bad_alloc. The defaults go through setConfig,
// which also sets the gains and limits. recenter then centres the pointer, and its result is
// discarded.
ZephraPtr::ZephraPtr(ZephraPtr_TimeSource timeSource) : timeSource_(timeSource)
{
    if (tracing(5))
        dotraceString("zephraPtr_init: enter");
    const int size[2] = {internalLimits_.width, internalLimits_.height};
    alignment_ = std::make_unique<PointerAlignment>(size);
    if (zephraBms_init(&bms_) != 0)
        throw std::bad_alloc();
    NodeManager::getInstance().addNode(this, alignment_.get(), NodeInterface::NODE_SUBNODE,
                                       "PointerAlignment");
    zephraAlg_initBallisticsState(&ballistics_);
    ZephraPtr_Config defaults;
    getDefaultConfig(defaults);
    setConfig(defaults);
    ZephraPtr_ProcessResult ignored;
    recenter(ignored);
    if (tracing(5))
        dotraceString("zephraPtr_init: exit");
}

ZephraPtr::~ZephraPtr()
{
    // The node is removed from NodeManager before the alignment it refers to is destroyed.
    if (alignment_)
        NodeManager::getInstance().removeNode(alignment_.get());
    alignment_.reset();
    zephraBms_exit(bms_);
}

// Defaults: a 9 ms sample period, classic ballistics (1), alignment mode 2 with its off-screen
// margin, a viewing angle of π/6 and a steering angle of 2°. alignmentMaxError FLT_MAX lies above
// kMaxErrorScaleLimit, so alignPointer uses the scale and angle unchanged.
void ZephraPtr::getDefaultConfig(ZephraPtr_Config& c)
{
    c.periodUs = 9000;
    c.enableMickeyConversion = 1;
    c.gain = 1.0f;
    c.viewingAngle = 0.5235988f;
    c.ballistics = 1;
    c.alignmentMode = 2;
    c.recenterMode = 0;
    c.cameraMode = 0;
    c.alignmentScale = 1.15f;
    c.alignmentAngle = 0.0349066f;
    c.alignmentMaxError = FLT_MAX;
    const std::uint32_t suppression[8] = {376000, 128000, 296000, 296000, 35, 8, 45, 45};
    for (int i = 0; i < 8; ++i)
        c.suppression[i] = suppression[i];
}

int ZephraPtr::getConfig(ZephraPtr_Config& config) const
{
    if (tracing(5))
        dotraceString("zephraPtr_getConfig()");
    config = config_;
    return 0;
}

void ZephraPtr::traceConfig() const
{
    const ZephraPtr_Config& c = config_;
    dotrace(
        "                    <sample id=\"%u\" periodUs=\"%u\" enableMickeyConversion=\"%d\" gain=\"%0.7f\" "
        "viewingAngle=\"%0.7f\" ballistics=\"%d\" alignmentMode=\"%d\" recenterMode=\"%d\" cameraMode=\"%d\" "
        "alignmentScale=\"%0.7f\" alignmentAngle=\"%0.7f\" alignmentMaxError=\"%0.7f\" "
        "suppression=\"%d,%d,%d,%d,%d,%d,%d,%d\">",
        sampleId_, c.periodUs, static_cast<int>(c.enableMickeyConversion), static_cast<double>(c.gain),
        static_cast<double>(c.viewingAngle), static_cast<int>(c.ballistics),
        static_cast<int>(c.alignmentMode), static_cast<int>(c.recenterMode), static_cast<int>(c.cameraMode),
        static_cast<double>(c.alignmentScale), static_cast<double>(c.alignmentAngle),
        static_cast<double>(c.alignmentMaxError), static_cast<int>(c.suppression[0]),
        static_cast<int>(c.suppression[1]), static_cast<int>(c.suppression[2]),
        static_cast<int>(c.suppression[3]), static_cast<int>(c.suppression[4]),
        static_cast<int>(c.suppression[5]), static_cast<int>(c.suppression[6]),
        static_cast<int>(c.suppression[7]));
}

int ZephraPtr::setConfig(const ZephraPtr_Config& config)
{
    // The new configuration is compared with the old one before it is overwritten; only these four
    // fields reset the learned alignment.
    const bool changed = config.alignmentMode != config_.alignmentMode ||
                         config.ballistics != config_.ballistics || config.gain != config_.gain ||
                         config.viewingAngle != config_.viewingAngle;
    if (changed)
        resetAlignment();
    config_ = config;
    if (tracing(2))
        traceConfig();
    updateGain();
    updateInternalLimits();
    // The button state machine is reset and both its drag and select features are turned back on,
    // overriding earlier setButtonSuppression calls.
    zephraBms_reset(bms_);
    zephraBms_setFeatureDrag(bms_, 1);
    zephraBms_setFeatureSelect(bms_, 1);
    return 0;
}

// Sets gainX_ and gainY_ in pixels per count according to the ballistics setting; unknown settings
// leave them at 1. With mickey conversion, the gain scales with OSD height over 720, so a
// 1080-line OSD gives 1.5.
void ZephraPtr::updateGain()
{
    gainX_ = 1.0f;
    gainY_ = 1.0f;
    const float heightRatio = static_cast<float>(osdBounds_.height) / 720.0f;
    const float mickey = config_.enableMickeyConversion ? heightRatio : 1.0f;
    switch (config_.ballistics) {
    case 0:
        gainX_ = gainY_ = config_.gain * mickey;
        break;
    case 1:
        // Classic ballistics keeps the gains at 1 and sets a post gain in 1/128 units, rounded.
        // Gain 1 at factor 1.5 gives 192.5, truncated to 192. zephraAlg_setBallisticsPostgain
        // clamps the value to [−374, 650].
        zephraAlg_setBallisticsPostgain(&ballistics_, truncateToInt32(config_.gain * mickey * 128.0f + 0.5f));
        break;
    case 2:
        // The viewing angle spans the OSD width, so pixelsPerRadian yields width / viewingAngle:
        // 1920 px over π/6 gives about 3667 px/rad.
        gainX_ = gainY_ = static_cast<float>(osdBounds_.width) / (config_.viewingAngle * kCountsPerRadian);
        break;
    case 3:
        // A camera value of 0 gives the plain gain, without mickey conversion. Any other value
        // scales each axis by the OSD size and a linear term in that value.
        if (cameraValue_ == 0.0f) {
            gainX_ = gainY_ = config_.gain;
        } else {
            gainX_ = static_cast<float>(osdBounds_.width) / 512.0f *
                     (1.0052361f - 0.07085579f * cameraValue_) * config_.gain;
            gainY_ = static_cast<float>(osdBounds_.height) / 384.0f *
                     (0.63536066f + 0.025297707f * cameraValue_) * config_.gain;
        }
        break;
    default:
        break;
    }
}

// Converts to pixels per radian, the unit of the gains that the alignment maps use.
void ZephraPtr::pixelsPerRadian(float gains[2]) const
{
    gains[0] = gainX_ * kCountsPerRadian;
    gains[1] = gainY_ * kCountsPerRadian;
}

void ZephraPtr::updateInternalLimits()
{
    // Modes 2 and 3 (outside camera mode 2) let the pointer run a quarter of the OSD height past
    // each side, so it can leave the screen. Example: an OSD at 0, 0, 1920×1080 gives limits −270,
    // −270, 2460×1620.
    const bool offScreenHandling =
        (config_.alignmentMode == 2 || config_.alignmentMode == 3) && config_.cameraMode != 2;
    if (offScreenHandling) {
        const std::int64_t q = osdBounds_.height / 4;
        internalLimits_ = clippedBounds(osdBounds_.x - q, osdBounds_.y - q, osdBounds_.width + 2 * q,
                                        osdBounds_.height + 2 * q);
    } else {
        internalLimits_ = pointerLimits_;
    }
}

void ZephraPtr::constrainPointer()
{
    const ZephraPtr_Bounds& l = internalLimits_;
    // Clamps to the last pixel inside the limits; the right and bottom edges are exclusive.
    pointerX_ = clampInt(pointerX_, l.x, static_cast<std::int64_t>(l.x) + l.width - 1);
    pointerY_ = clampInt(pointerY_, l.y, static_cast<std::int64_t>(l.y) + l.height - 1);
}

void ZephraPtr::resetAlignment()
{
    if (alignment_)
        alignment_->resetAlignment();
    // While resetPending_ is set, the next aligned sample turns off steering inside the limits,
    // and alignedPath in modes 2 and 3 reseeds the map.
    resetPending_ = 1;
}

void ZephraPtr::replaceAlignment()
{
    const int size[2] = {internalLimits_.width, internalLimits_.height};
    // Compared as the alignment holds them: a size near the top of the int
    // range becomes a float above INT_MAX, which has no int value.
    if (alignment_ && alignment_->screenWidth() == static_cast<float>(size[0]) &&
        alignment_->screenHeight() == static_cast<float>(size[1]))
        return;
    // The same size keeps the learned map. A new size needs a new alignment, registered under the
    // same node name, and a pending reset.
    if (alignment_)
        NodeManager::getInstance().removeNode(alignment_.get());
    alignment_ = std::make_unique<PointerAlignment>(size);
    NodeManager::getInstance().addNode(this, alignment_.get(), NodeInterface::NODE_SUBNODE,
                                       "PointerAlignment");
    resetPending_ = 1;
}

void ZephraPtr::updateResult(ZephraPtr_ProcessResult& result)
{
    if (tracing(3))
        dotrace("            <sample id=\"%u\" pointerState=\"%d\" XY=\"%d,%d\">", sampleId_,
                static_cast<int>(pointerStateField_), pointerX_, pointerY_);
    const ZephraPtr_Bounds& l = pointerLimits_;
    const std::int64_t right = static_cast<std::int64_t>(l.x) + l.width;
    const std::int64_t bottom = static_cast<std::int64_t>(l.y) + l.height;
    if (pointerX_ >= l.x && pointerX_ < right && pointerY_ >= l.y && pointerY_ < bottom) {
        result.x = pointerX_;
        result.y = pointerY_;
        result.distance = 0.0f;
        result.pointerState = pointerStateField_;
        return;
    }
    const float cx = static_cast<float>(clampInt(pointerX_, l.x, right - 1));
    const float cy = static_cast<float>(clampInt(pointerY_, l.y, bottom - 1));
    float px, py;
    // The virtual position is kept in internal-limit coordinates, so the limits' origin is added
    // back.
    if (offScreenState_ != 0) {
        px = virtualX_ + static_cast<float>(internalLimits_.x);
        py = virtualY_ + static_cast<float>(internalLimits_.y);
    } else {
        px = static_cast<float>(pointerX_);
        py = static_cast<float>(pointerY_);
    }
    result.x = truncateToInt32(px);
    result.y = truncateToInt32(py);
    result.distance = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
    result.pointerState = ZEPHRA_PTR_HIDDEN;
    result.flag = 0;
}

// Only a shown pointer takes a button code; other states, and codes with no mapping, are left as
// they are. flag is cleared in every case.
void ZephraPtr::addStateCode(ZephraPtr_ProcessResult& result, int code)
{
    result.flag = 0;
    if (result.pointerState != ZEPHRA_PTR_SHOWN)
        return;
    switch (code) {
    case ZEPHRA_BMS_PRESS_HELD:
        result.pointerState = ZEPHRA_PTR_PRESS_HELD;
        break;
    case ZEPHRA_BMS_DRAG_STARTED:
        result.pointerState = ZEPHRA_PTR_DRAG_STARTED;
        break;
    case ZEPHRA_BMS_DRAG_ENDED:
        result.pointerState = ZEPHRA_PTR_DRAG_ENDED;
        break;
    case ZEPHRA_BMS_CLICK:
        result.pointerState = ZEPHRA_PTR_CLICK;
        break;
    default:
        break;
    }
}

// Time in ms is periodUs × sampleId / 1000, computed in 64 bits and cut to 32: 9000 µs × 1000
// samples gives 9000 ms. Bit 0 (press) takes precedence over bit 1 (release). Returns the state
// machine's code.
int ZephraPtr::runButtonMotion(const ZephraPtr_ProcessDeltaData& data)
{
    const std::uint64_t product =
        static_cast<std::uint64_t>(config_.periodUs) * static_cast<std::uint32_t>(data.sampleId);
    const auto timeMs = static_cast<std::uint32_t>(product / 1000u);
    const std::int32_t event = (data.button & 1u)   ? ZEPHRA_BMS_EVENT_PRESS
                               : (data.button & 2u) ? ZEPHRA_BMS_EVENT_RELEASE
                                                    : ZEPHRA_BMS_EVENT_NONE;
    // The state machine zeroes its copy while it suppresses; the engine moves
    // by the full motion and uses only the code.
    std::int32_t motion[2] = {data.x, data.y};
    std::uint8_t suppressed = 0;
    return zephraBms_process(bms_, timeMs, event, motion, &suppressed);
}

bool ZephraPtr::timing() const
{
    return tracing(4);
}

void ZephraPtr::traceTiming(std::int32_t sampleId, std::uint64_t t0, std::uint64_t t1) const
{
    // Thirteen values: the nine map entries, the heading offset, both drift terms and the sample
    // counter, all zero without an alignment.
    float v[13] = {};
    if (alignment_) {
        const PointerAlignment::MapState* s = alignment_->getState();
        for (int i = 0; i < 9; ++i)
            v[i] = s->map[i];
        v[9] = s->headingOffset;
        v[10] = s->drift[0];
        v[11] = s->drift[1];
        v[12] = static_cast<float>(s->sampleCounter);
    }
    // mouseMoveTime and mapUpdateTime both carry t1.
    dotrace("            <sample id=\"%u\" eventTime=\"%lld\" mouseMoveTime=\"%lld\" mapUpdateTime=\"%lld\" "
            "state=\"%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f,%0.7f\"/>",
            static_cast<std::uint32_t>(sampleId), static_cast<long long>(t0), static_cast<long long>(t1),
            static_cast<long long>(t1), double(v[0]), double(v[1]), double(v[2]), double(v[3]), double(v[4]),
            double(v[5]), double(v[6]), double(v[7]), double(v[8]), double(v[9]), double(v[10]),
            double(v[11]), double(v[12]));
}

// Plain relative motion with no alignment: the delta is added with saturation and clamped to
// internalLimits_. The button code is applied after updateResult, because addStateCode needs the
// reported visibility.
void ZephraPtr::relativePath(const ZephraPtr_ProcessDeltaData& data, ZephraPtr_ProcessResult& result)
{
    const bool timed = timing();
    const std::uint64_t t0 = timed ? timeSource_() : 0;
    sampleId_ = static_cast<std::uint32_t>(data.sampleId);
    const int code = runButtonMotion(data);
    pointerX_ = clampInt(static_cast<std::int64_t>(pointerX_) + data.x, INT32_MIN, INT32_MAX);
    pointerY_ = clampInt(static_cast<std::int64_t>(pointerY_) + data.y, INT32_MIN, INT32_MAX);
    constrainPointer();
    if (timed)
        traceTiming(data.sampleId, t0, timeSource_());
    updateResult(result);
    addStateCode(result, code);
}

int ZephraPtr::processDelta(const ZephraPtr_ProcessDeltaData& data, ZephraPtr_ProcessResult& result)
{
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"ProcessDelta\" XY=\"%d,%d\"  button=\"%d\">",
                static_cast<std::uint32_t>(data.sampleId), data.x, data.y, static_cast<int>(data.button));
    relativePath(data, result);
    return 0;
}

int ZephraPtr::processDeltaHinted(const ZephraPtr_ProcessDeltaHintedData& data,
                                  ZephraPtr_ProcessResult& result)
{
    // The hint is not used.
    return processDelta(data.delta, result);
}

// Steps shared by the bounded and the aligned path: the aligned motion, the
// sub-pixel carry and the new position p' with its edge flags.
void ZephraPtr::alignedMotion(const ZephraPtr_ProcessDeltaUserframeData& data, const bool flags[2],
                              MotionStep& step)
{
    const PointerAlignment::Quaternion q = orientationOf(data);
    const float d[2] = {static_cast<float>(data.delta.x), static_cast<float>(data.delta.y)};
    float a[2] = {d[0], d[1]};
    alignment_->alignPointer(q, step.p, d, config_.alignmentScale, config_.alignmentAngle,
                             config_.alignmentMaxError, flags, a);
    // A non-finite steered motion resets the alignment and falls back to the raw delta.
    if (!std::isfinite(a[0]) || !std::isfinite(a[1])) {
        resetAlignment();
        a[0] = d[0];
        a[1] = d[1];
    }
    float* residual[2] = {&residualX_, &residualY_};
    const float size[2] = {static_cast<float>(internalLimits_.width),
                           static_cast<float>(internalLimits_.height)};
    for (int i = 0; i < 2; ++i) {
        // Sub-pixel carry: the whole part moves the pointer and the remainder waits for the next
        // sample. Example: 2.7 + 0.4 = 3.1 moves 3 and keeps 0.1. A remainder outside ±1, or NaN,
        // is dropped.
        const float v = a[i] + *residual[i];
        const std::int32_t whole = truncateToInt32(v);
        float rest = v - static_cast<float>(whole);
        if (!(rest <= 1.0f && rest >= -1.0f))
            rest = 0.0f;
        *residual[i] = rest;
        step.moved[i] = clampInt(static_cast<std::int64_t>(step.p[i]) + whole, INT32_MIN, INT32_MAX);
        // An edge is the last pixel or beyond, or 0 or below, in internal-limit coordinates.
        step.edge[i] = static_cast<float>(step.moved[i]) >= size[i] - 1.0f || step.moved[i] < 1;
    }
}

// Aligned motion without off-screen handling; the pointer always ends up shown. The eight-argument
// updateMap anchors the map, taking scale as its filter value and pointingState as its mode.
int ZephraPtr::processDeltaUserframeBoundedOptimized(const ZephraPtr_ProcessDeltaUserframeData& data,
                                                     float scale, std::uint8_t pointingState,
                                                     ZephraPtr_ProcessResult& result)
{
    if (!alignment_)
        return ZEPHRA_PTR_ERROR_NO_ALIGNMENT;
    const bool timed = timing();
    const std::uint64_t t0 = timed ? timeSource_() : 0;
    sampleId_ = static_cast<std::uint32_t>(data.delta.sampleId);
    const PointerAlignment::Quaternion q = orientationOf(data);
    MotionStep step{};
    step.p[0] = offsetFrom(pointerX_, internalLimits_.x);
    step.p[1] = offsetFrom(pointerY_, internalLimits_.y);
    const float w = static_cast<float>(internalLimits_.width), h = static_cast<float>(internalLimits_.height);
    // Steering is off at or beyond an edge, and also inside the limits while a reset is pending.
    const bool flags[2] = {(step.p[0] > 0.0f && step.p[0] < w - 1.0f) ? resetPending_ != 0 : true,
                           (step.p[1] > 0.0f && step.p[1] < h - 1.0f) ? resetPending_ != 0 : true};
    alignedMotion(data, flags, step);
    pointerX_ = clampInt(static_cast<std::int64_t>(internalLimits_.x) + step.moved[0], INT32_MIN, INT32_MAX);
    pointerY_ = clampInt(static_cast<std::int64_t>(internalLimits_.y) + step.moved[1], INT32_MIN, INT32_MAX);
    pointerStateField_ = ZEPHRA_PTR_SHOWN;
    const int code = runButtonMotion(data.delta);
    constrainPointer();
    if (timed)
        traceTiming(data.delta.sampleId, t0, timeSource_());
    updateResult(result);
    addStateCode(result, code);

    const float d[2] = {static_cast<float>(data.delta.x), static_cast<float>(data.delta.y)};
    float gains[2];
    pixelsPerRadian(gains);
    // step.p, the position before the motion, is paired with this sample's orientation.
    alignment_->updateMap(q, step.p, d, step.edge, gains, false, scale, pointingState != 0);
    lastOrientation_ = q;
    resetPending_ = 0;
    return 0;
}

// Takes internal-limit coordinates, truncates them to whole pixels and shows the pointer.
void ZephraPtr::placePointer(float x, float y)
{
    pointerX_ =
        clampInt(static_cast<std::int64_t>(internalLimits_.x) + truncateToInt32(x), INT32_MIN, INT32_MAX);
    pointerY_ =
        clampInt(static_cast<std::int64_t>(internalLimits_.y) + truncateToInt32(y), INT32_MIN, INT32_MAX);
    pointerStateField_ = ZEPHRA_PTR_SHOWN;
}

// Aligned motion. Modes other than 2 and 3 place the pointer at the new position. Modes 2 and 3
// run an off-screen state: 0 is on screen. 1 is past an edge while the device points inside the
// limits, steering a virtual position toward the mapped point. 2 is pointing outside, with the
// virtual position following the mapped point until it comes back inside.
void ZephraPtr::alignedPath(const ZephraPtr_ProcessDeltaUserframeData& data, ZephraPtr_ProcessResult& result)
{
    const bool timed = timing();
    const std::uint64_t t0 = timed ? timeSource_() : 0;
    sampleId_ = static_cast<std::uint32_t>(data.delta.sampleId);
    const PointerAlignment::Quaternion q = orientationOf(data);
    MotionStep step{};
    step.p[0] = offsetFrom(pointerX_, internalLimits_.x);
    step.p[1] = offsetFrom(pointerY_, internalLimits_.y);
    const float w = static_cast<float>(internalLimits_.width), h = static_cast<float>(internalLimits_.height);
    const bool flags[2] = {(step.p[0] > 0.0f && step.p[0] < w - 1.0f) ? resetPending_ != 0 : true,
                           (step.p[1] > 0.0f && step.p[1] < h - 1.0f) ? resetPending_ != 0 : true};
    alignedMotion(data, flags, step);
    const float moved[2] = {static_cast<float>(step.moved[0]), static_cast<float>(step.moved[1])};

    bool mapUpdate = true;
    const std::uint32_t mode = config_.alignmentMode;
    // Clearing bit 0 and comparing with 2 selects modes 2 and 3.
    if ((mode & ~1u) != 2u) {
        placePointer(moved[0], moved[1]);
    } else {
        // Where the device points now; an orientation the map cannot place
        // yet counts as pointing at the new position.
        float s[2] = {moved[0], moved[1]};
        alignment_->mapOrientationToScreen(data.angularPosition, s);
        const float screenMotion[2] = {s[0] - lastMappedX_, s[1] - lastMappedY_};
        lastMappedX_ = s[0];
        lastMappedY_ = s[1];
        // Inside or outside is judged against the whole internal limits, margin included.
        const bool outside = !(insideRange(s[0], w - 1.0f) && insideRange(s[1], h - 1.0f));
        bool placed = false;
        switch (offScreenState_) {
        case 0:
            // Reaching an edge leaves the screen: state 1 if the device still points inside, state
            // 2 if not. The virtual position starts at the new position.
            if (step.edge[0] || step.edge[1]) {
                offScreenState_ = outside ? 2 : 1;
                virtualX_ = moved[0];
                virtualY_ = moved[1];
            } else {
                placePointer(moved[0], moved[1]);
                placed = true;
            }
            break;
        case 1:
            if (outside) {
                offScreenState_ = 2;
            } else {
                const float virtualPos[2] = {virtualX_, virtualY_};
                const bool noFlags[2] = {false, false};
                float out[2];
                // Four times the configured scale and angle pull the virtual position back faster;
                // once it is inside, the pointer reappears there.
                alignment_->alignPointer(q, virtualPos, screenMotion, 4.0f * config_.alignmentScale,
                                         4.0f * config_.alignmentAngle, config_.alignmentMaxError, noFlags,
                                         out);
                virtualX_ += out[0];
                virtualY_ += out[1];
                if (insideRange(virtualX_, w - 1.0f) && insideRange(virtualY_, h - 1.0f)) {
                    offScreenState_ = 0;
                    placePointer(virtualX_, virtualY_);
                    placed = true;
                }
            }
            // While off screen (states 1 and 2), the samples do not teach the map.
            mapUpdate = false;
            break;
        default:
            if (outside) {
                virtualX_ = s[0];
                virtualY_ = s[1];
            } else {
                offScreenState_ = 0;
                placePointer(s[0], s[1]);
                placed = true;
            }
            mapUpdate = false;
            break;
        }
        if (!placed) {
            // Mode 3 keeps the pointer at the virtual position, clipped to the limits, whereas
            // mode 2 leaves it where it was; both hide it.
            if (mode == 3) {
                const float followX = std::fmin(virtualX_, w - 1.0f);
                const float followY = std::fmin(virtualY_, h - 1.0f);
                pointerX_ = clampInt(static_cast<std::int64_t>(internalLimits_.x) + truncateToInt32(followX),
                                     INT32_MIN, INT32_MAX);
                pointerY_ = clampInt(static_cast<std::int64_t>(internalLimits_.y) + truncateToInt32(followY),
                                     INT32_MIN, INT32_MAX);
            }
            pointerStateField_ = ZEPHRA_PTR_HIDDEN;
        }
    }

    const int code = runButtonMotion(data.delta);
    constrainPointer();
    if (timed)
        traceTiming(data.delta.sampleId, t0, timeSource_());
    updateResult(result);
    addStateCode(result, code);

    if (mapUpdate) {
        float gains[2];
        pixelsPerRadian(gains);
        // Modes other than 2 and 3 teach the map on every sample. Modes 2 and 3 only reseed it
        // after a reset, with no motion and no edge flags.
        if ((mode & ~1u) != 2u) {
            const float d[2] = {static_cast<float>(data.delta.x), static_cast<float>(data.delta.y)};
            alignment_->updateMap(q, step.p, d, step.edge, gains, false);
        } else if (resetPending_) {
            const float zero[2] = {0.0f, 0.0f};
            const bool none[2] = {false, false};
            alignment_->updateMap(q, step.p, zero, none, gains, false);
        }
        lastOrientation_ = q;
        // lastOrientation_ is the orientation that recenter anchors the map on.
        resetPending_ = 0;
    }
}

int ZephraPtr::processDeltaUserframe(const ZephraPtr_ProcessDeltaUserframeData& data,
                                     ZephraPtr_ProcessResult& result)
{
    if (!alignment_)
        return ZEPHRA_PTR_ERROR_NO_ALIGNMENT;
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"ProcessDeltaUserFrame\" XY=\"%d,%d\"  button=\"%d\" "
                "angPos=\"%0.0f,%0.0f,%0.0f,%0.0f\">",
                static_cast<std::uint32_t>(data.delta.sampleId), data.delta.x, data.delta.y,
                static_cast<int>(data.delta.button), double(data.angularPosition[0]),
                double(data.angularPosition[1]), double(data.angularPosition[2]),
                double(data.angularPosition[3]));
    // Mode 0 ignores the orientation and uses plain relative motion.
    if (config_.alignmentMode == 0)
        relativePath(data.delta, result);
    else
        alignedPath(data, result);
    return 0;
}

// Places the pointer from the camera alone: the camera fractions scale the internal limits and are
// rounded to a pixel, so width 2460 at x −270 with 0.5 gives 960. With cameraFlag clear, the
// pointer is hidden where it was. There is no clamping, button processing or alignment.
int ZephraPtr::processDeltaUserframeCameraDirect(const ZephraPtr_ProcessDeltaUserframeCameraData& data,
                                                 ZephraPtr_ProcessResult& result)
{
    sampleId_ = static_cast<std::uint32_t>(data.userframe.delta.sampleId);
    if (data.cameraFlag) {
        const ZephraPtr_Bounds& l = internalLimits_;
        pointerX_ =
            truncateToInt32(static_cast<float>(l.width) * data.camera[0] + static_cast<float>(l.x) + 0.5f);
        pointerY_ =
            truncateToInt32(static_cast<float>(l.height) * data.camera[1] + static_cast<float>(l.y) + 0.5f);
        pointerStateField_ = ZEPHRA_PTR_SHOWN;
    } else {
        pointerStateField_ = ZEPHRA_PTR_HIDDEN;
    }
    updateResult(result);
    return 0;
}

// Uses the camera reading as the orientation for the alignment and, in modes 2 and 3, as the
// on-screen target. With cameraFlag clear, the target is carried on from the last one by the raw
// delta. The button machine and timing trace are not run on this path.
void ZephraPtr::cameraHybridPath(const ZephraPtr_ProcessDeltaUserframeCameraData& data,
                                 ZephraPtr_ProcessResult& result)
{
    const ZephraPtr_ProcessDeltaUserframeData& frame = data.userframe;
    sampleId_ = static_cast<std::uint32_t>(frame.delta.sampleId);
    const bool seen = data.cameraFlag != 0;
    // a1 and a2 enter the quaternion as half angles of a z rotation followed by a y rotation.
    // Camera 0 or 1 therefore gives ±π/8 of yaw or pitch, and 0.5 gives none.
    const float a1 = (data.camera[0] - 0.5f) * kHalfPi * 0.25f;
    const float a2 = (data.camera[1] - 0.5f) * (-kHalfPi) * 0.25f;
    const PointerAlignment::Quaternion qc = {std::cos(a2) * std::cos(a1), -std::sin(a2) * std::sin(a1),
                                             std::sin(a2) * std::cos(a1), std::cos(a2) * std::sin(a1)};
    ZephraPtr_ProcessDeltaUserframeData cameraFrame = frame;
    for (int i = 0; i < 4; ++i)
        cameraFrame.angularPosition[i] = qc.e[i];

    MotionStep step{};
    step.p[0] = offsetFrom(pointerX_, internalLimits_.x);
    step.p[1] = offsetFrom(pointerY_, internalLimits_.y);
    const float w = static_cast<float>(internalLimits_.width), h = static_cast<float>(internalLimits_.height);
    // Steering is off at or beyond an edge, and whenever cameraFlag is clear.
    const bool flags[2] = {step.p[0] <= 0.0f || step.p[0] >= w - 1.0f || !seen,
                           step.p[1] <= 0.0f || step.p[1] >= h - 1.0f || !seen};
    alignedMotion(cameraFrame, flags, step);
    const float moved[2] = {static_cast<float>(step.moved[0]), static_cast<float>(step.moved[1])};
    bool mapUpdate = true;
    bool edges[2] = {step.edge[0], step.edge[1]};
    const std::uint32_t mode = config_.alignmentMode;
    if (mode == 1) {
        placePointer(moved[0], moved[1]);
    } else if (mode == 2 || mode == 3) {
        // Modes 2 and 3 teach the map without edge flags.
        edges[0] = edges[1] = false;
        float target[2];
        float targetMotion[2];
        if (seen) {
            target[0] = std::floor(w * data.camera[0] + 0.5f);
            target[1] = std::floor(h * data.camera[1] + 0.5f);
            targetMotion[0] = target[0] - lastMappedX_;
            targetMotion[1] = target[1] - lastMappedY_;
        } else {
            targetMotion[0] = static_cast<float>(frame.delta.x);
            targetMotion[1] = static_cast<float>(frame.delta.y);
            target[0] = lastMappedX_ + targetMotion[0];
            target[1] = lastMappedY_ + targetMotion[1];
        }
        lastMappedX_ = target[0];
        lastMappedY_ = target[1];
        bool placed = false;
        // The same states as in alignedPath, except that cameraFlag, not the mapped point, decides
        // inside or outside, and state 1 steers with the unscaled configuration.
        switch (offScreenState_) {
        case 2:
            if (seen) {
                offScreenState_ = 0;
                placePointer(target[0], target[1]);
                placed = true;
            } else {
                virtualX_ = target[0];
                virtualY_ = target[1];
            }
            mapUpdate = false;
            break;
        case 1:
            if (!seen) {
                offScreenState_ = 2;
            } else {
                const float virtualPos[2] = {virtualX_, virtualY_};
                const bool noFlags[2] = {false, false};
                float out[2];
                alignment_->alignPointer(qc, virtualPos, targetMotion, config_.alignmentScale,
                                         config_.alignmentAngle, config_.alignmentMaxError, noFlags, out);
                virtualX_ += out[0];
                virtualY_ += out[1];
                if (insideRange(virtualX_, w - 1.0f) && insideRange(virtualY_, h - 1.0f)) {
                    offScreenState_ = 0;
                    placePointer(virtualX_, virtualY_);
                    placed = true;
                }
            }
            mapUpdate = false;
            break;
        case 0:
            if (step.edge[0] || step.edge[1]) {
                offScreenState_ = seen ? 1 : 2;
                virtualX_ = moved[0];
                virtualY_ = moved[1];
            } else {
                placePointer(moved[0], moved[1]);
                placed = true;
            }
            break;
        default:
            placePointer(moved[0], moved[1]);
            placed = true;
            break;
        }
        if (!placed) {
            // Mode 3 keeps the pointer at the virtual position, clipped to the limits, and leaves
            // its visibility as it was; mode 2 hides it.
            if (mode == 3) {
                pointerX_ = clampInt(static_cast<std::int64_t>(internalLimits_.x) +
                                         truncateToInt32(std::fmin(virtualX_, w - 1.0f)),
                                     INT32_MIN, INT32_MAX);
                pointerY_ = clampInt(static_cast<std::int64_t>(internalLimits_.y) +
                                         truncateToInt32(std::fmin(virtualY_, h - 1.0f)),
                                     INT32_MIN, INT32_MAX);
            } else {
                pointerStateField_ = ZEPHRA_PTR_HIDDEN;
            }
        }
    }
    constrainPointer();
    updateResult(result);
    if (mapUpdate) {
        lastOrientation_ = qc;
        float gains[2];
        pixelsPerRadian(gains);
        const float d[2] = {static_cast<float>(frame.delta.x), static_cast<float>(frame.delta.y)};
        // The camera quaternion, not the device's, teaches the map and becomes lastOrientation_.
        alignment_->updateMap(qc, step.p, d, edges, gains, false);
    }
}

int ZephraPtr::processDeltaUserframeCamera(const ZephraPtr_ProcessDeltaUserframeCameraData& data,
                                           ZephraPtr_ProcessResult& result)
{
    const ZephraPtr_ProcessDeltaUserframeData& f = data.userframe;
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"ProcessDeltaUserFrameCamera\" XY=\"%d,%d\"  "
                "button=\"%d\" "
                "angPos=\"%0.0f,%0.0f,%0.0f,%0.0f\"camera=\"%d,%0.4f,%0.4f,%0.4f\">",
                static_cast<std::uint32_t>(f.delta.sampleId), f.delta.x, f.delta.y,
                static_cast<int>(f.delta.button), double(f.angularPosition[0]), double(f.angularPosition[1]),
                double(f.angularPosition[2]), double(f.angularPosition[3]), static_cast<int>(data.cameraFlag),
                double(data.camera[0]), double(data.camera[1]), double(data.camera[2]));
    // With ballistics 3, each sample with cameraFlag set takes camera[2] as the camera value and
    // recomputes the gains first.
    if (config_.ballistics == 3 && data.cameraFlag) {
        cameraValue_ = data.camera[2];
        updateGain();
    }
    // Camera mode 1 places the pointer directly, even without an alignment. Alignment mode 0 uses
    // relative motion. The remaining paths need the alignment, and camera modes other than 0, 1
    // and 2 only report.
    if (config_.cameraMode == 1)
        return processDeltaUserframeCameraDirect(data, result);
    if (config_.alignmentMode == 0) {
        relativePath(f.delta, result);
        return 0;
    }
    if (!alignment_)
        return ZEPHRA_PTR_ERROR_NO_ALIGNMENT;
    if (config_.cameraMode == 2)
        cameraHybridPath(data, result);
    else if (config_.cameraMode == 0)
        alignedPath(f, result);
    else
        updateResult(result);
    return 0;
}

int ZephraPtr::processDeltaBodyframe(const ZephraPtr_ProcessDeltaBodyframeData& data)
{
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"ProcessDeltaBodyFrame\" XY=\"%d,%d\"  button=\"%d\" "
                "linAcc=\"%0.0f,%0.0f,%0.0f\" angVel=\"%0.0f,%0.0f,%0.0f\">",
                static_cast<std::uint32_t>(data.delta.sampleId), data.delta.x, data.delta.y,
                static_cast<int>(data.delta.button), double(data.linearAcceleration[0]),
                double(data.linearAcceleration[1]), double(data.linearAcceleration[2]),
                double(data.angularVelocity[0]), double(data.angularVelocity[1]),
                double(data.angularVelocity[2]));
    // The sample id is kept for later traces, although the sample itself is not processed.
    sampleId_ = static_cast<std::uint32_t>(data.delta.sampleId);
    return ZEPHRA_PTR_ERROR_NOT_SUPPORTED;
}

int ZephraPtr::forceLocation(const ZephraPtr_ForceLocationData& data, ZephraPtr_ProcessResult& result)
{
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"ForceLocation\" XY=\"%d,%d\">", sampleId_, data.x,
                data.y);
    // Absolute placement. The alignment is reset so that the next aligned sample reseeds it, and
    // the position is clamped to the internal limits.
    pointerX_ = data.x;
    pointerY_ = data.y;
    if (alignment_)
        resetAlignment();
    constrainPointer();
    updateResult(result);
    return 0;
}

int ZephraPtr::reportCommand(const char* cmdType, ZephraPtr_ProcessResult& result)
{
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"%s\">", sampleId_, cmdType);
    updateResult(result);
    return 0;
}

int ZephraPtr::forceHide(ZephraPtr_ProcessResult& result)
{
    pointerStateField_ = ZEPHRA_PTR_HIDDEN;
    return reportCommand("ForceHide", result);
}

int ZephraPtr::forceShow(ZephraPtr_ProcessResult& result)
{
    pointerStateField_ = ZEPHRA_PTR_SHOWN;
    return reportCommand("ForceShow", result);
}

// Centres the pointer in internalLimits_ and ends any off-screen state. Modes 2 and 3 reset the
// alignment. The other modes anchor the map so that lastOrientation_ maps to the centre, given in
// internal-limit coordinates (a width of 2460 gives 1230).
int ZephraPtr::recenter(ZephraPtr_ProcessResult& result)
{
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"Recenter\">", sampleId_);
    offScreenState_ = 0;
    const ZephraPtr_Bounds& l = internalLimits_;
    pointerX_ = l.x + (l.width >> 1);
    pointerY_ = l.y + (l.height >> 1);
    if (alignment_) {
        if (config_.alignmentMode == 2 || config_.alignmentMode == 3) {
            resetAlignment();
        } else {
            const float centre[2] = {static_cast<float>(l.width >> 1), static_cast<float>(l.height >> 1)};
            const float zero[2] = {0.0f, 0.0f};
            const bool both[2] = {true, true};
            float gains[2];
            pixelsPerRadian(gains);
            alignment_->updateMap(lastOrientation_, centre, zero, both, gains, false);
        }
    }
    updateResult(result);
    return 0;
}

// Pulls the pointer 15 % of the way to the centre, ends any off-screen state and resets the
// alignment; it is traced as a Recenter command. Example: 400 px right of centre becomes 340
// (400·0.85 + 0.5 = 340.5, truncated).
int ZephraPtr::processShakeDetection(ZephraPtr_ProcessResult& result)
{
    if (tracing(2))
        dotrace("            <sample id=\"%u\" cmdType=\"Recenter\">", sampleId_);
    resetAlignment();
    offScreenState_ = 0;
    const ZephraPtr_Bounds& l = internalLimits_;
    const std::int32_t cx = l.x + (l.width >> 1);
    const std::int32_t cy = l.y + (l.height >> 1);
    const float dx = static_cast<float>(static_cast<std::int64_t>(pointerX_) - cx);
    const float dy = static_cast<float>(static_cast<std::int64_t>(pointerY_) - cy);
    pointerX_ = clampInt(static_cast<std::int64_t>(cx) + truncateToInt32(dx * kShakePull + 0.5f), INT32_MIN,
                         INT32_MAX);
    pointerY_ = clampInt(static_cast<std::int64_t>(cy) + truncateToInt32(dy * kShakePull + 0.5f), INT32_MIN,
                         INT32_MAX);
    updateResult(result);
    return 0;
}

int ZephraPtr::reportIdle(ZephraPtr_ProcessResult& result)
{
    return reportCommand("ReportIdle", result);
}

int ZephraPtr::getLocation(ZephraPtr_ProcessResult& result)
{
    return reportCommand("GetLocation", result);
}

int ZephraPtr::tick(ZephraPtr_ProcessResult& result)
{
    return reportCommand("Tick", result);
}

// Clips both rectangles to 32-bit coordinates and reapplies the configuration, so the gains follow
// the new OSD size. It then rebuilds the alignment if the internal size changed and returns
// recenter's result.
int ZephraPtr::setBounds(const ZephraPtr_SetBoundsData& data, ZephraPtr_ProcessResult& result)
{
    if (tracing(2))
        dotrace(
            "            <sample id=\"%u\" cmdType=\"SetBounds\" osd=\"%d,%d,%d,%d\" limit=\"%d,%d,%d,%d\">",
            sampleId_, data.osdBounds.x, data.osdBounds.y, data.osdBounds.width, data.osdBounds.height,
            data.pointerLimits.x, data.pointerLimits.y, data.pointerLimits.width, data.pointerLimits.height);
    osdBounds_ = clippedBounds(data.osdBounds);
    pointerLimits_ = clippedBounds(data.pointerLimits);
    ZephraPtr_Config config;
    getConfig(config);
    setConfig(config);
    updateInternalLimits();
    replaceAlignment();
    return recenter(result);
}

// setConfig, and therefore setBounds, turns this feature back on.
void ZephraPtr::setButtonSuppressionClickMode(bool on)
{
    zephraBms_setFeatureSelect(bms_, on ? 1 : 0);
}

// setConfig, and therefore setBounds, turns this feature back on.
void ZephraPtr::setButtonSuppressionDragMode(bool on)
{
    zephraBms_setFeatureDrag(bms_, on ? 1 : 0);
}

// The callback is stored before the level, and a null callback sets the level to 0, so tracing()
// returns false.
void ZephraPtr::trace(int level, ZephraPtr_TraceCallback callback)
{
    traceCallback.store(callback);
    traceLevel.store(callback != nullptr ? level : 0);
}

void ZephraPtr::dotrace(const char* format, ...)
{
    const ZephraPtr_TraceCallback callback = traceCallback.load();
    if (callback == nullptr)
        return;
    // vsnprintf cuts longer lines to 511 characters plus the terminator.
    char line[kTraceLineBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (written < 0)
        return; // cannot be formatted: dropped
    callback(line);
}

void ZephraPtr::dotraceString(const char* text)
{
    const ZephraPtr_TraceCallback callback = traceCallback.load();
    if (callback != nullptr && text != nullptr)
        callback(text);
}

} // namespace vnx

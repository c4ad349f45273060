// What the presenter runtime costs while the presenter moves, per button
// mode, and its sample-to-pointer latency. Every report of a simulated
// presenter is handed to a receiver backend in real time at 125 Hz, read by
// the reader thread, queued, run through the engine on the motion thread,
// reported to the application delegate, carried to the main thread, filtered
// and handed to the device event handler, which in cursor mode moves the
// pointer through the cursor manager (XTest when a display is there) and in
// magnifier mode moves the overlays.
//
// The presenter pairs and then sends nothing for a while (the idle figure),
// then moves for the same time in each of three button modes, one after the
// other: blackout (the motion is dropped on the main thread), cursor (a click
// takes control, the turns move the pointer) and magnifier (a click shows the
// glass; every other two seconds the hot button is held, which shows the
// magnified capture, and released). The button mode is set on the main
// thread as the settings page sets it, just before the click that opens the
// mode's stretch.
//
// Per mode: the CPU time of the process's own threads (not the thread that
// plays the presenter) over wall time, in percent of one core; the times a
// thread of the program went to sleep and was woken again, per second; the
// largest resident memory (the kernel's high-water mark over the stretch).
// Latency, in cursor mode: the time from the hand-over of a report to the
// cursor manager's call of the input layer, per pointer move, counted
// against the last report handed over (at 8 ms between reports, a move later
// than that would be counted short). Control of the pointer ends 100 s after
// the click, so cursor stretches longer than that move the pointer only at
// their start.
//
//   pelvaro_latency [--seconds N] [--idle-seconds N]
//
// --seconds is the length of each mode's stretch. Prints one "name: value"
// line per figure; rss_mb is the largest of the modes.

#include "application/PVAppDelegate.h"
#include "device/hidThreads.h"
#include "device/presenterCodes.h"
#include "device/presenterState.h"
#include "overlays/PVExtraWindowManager.h"
#include "platform/HidBackend.h"
#include "platform/PVInputLayer.h"
#include "platform/PVLargeBuffers.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVProgramEnd.h"
#include "platform/X11InputLayer.h"
#include "runtime/PVCursorManager.h"
#include "runtime/PVEventHandler.h"
#include "runtime/PVHIDEventHandler.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"
#include "simulation/PresenterScenario.h"

#include <QApplication>
#include <QMetaObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

/// One receiver, always present, whose input reports are the ones handed
/// over; reads wait for them on the real clock.
class HandedReports final : public HidBackend
{
  public:
    static constexpr const char* kPath = "handed-reports";

    void hand(const PresenterReport& report)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back(report);
        }
        arrived_.notify_one();
    }

    std::vector<HidDeviceInfo> enumerate(int vendorId, int productId, int, int) override
    {
        return {{kPath, static_cast<uint16_t>(vendorId), static_cast<uint16_t>(productId), 0xFF00, 1}};
    }
    HidOpenResult open(const std::string& path, HidDeviceHandle& handle) override
    {
        if (path != kPath) {
            return HidOpenResult::NotFound;
        }
        handle = 1;
        return HidOpenResult::Opened;
    }
    int readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer, size_t length,
                int timeoutMs) override
    {
        from = kHidNoDevice;
        if (buffer == nullptr || handles.empty()) {
            return kHidRefused;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // A read without time-out looks and returns, as the receiver's own
        // backend does (a poll that does not wait): it never sleeps.
        const bool waiting = timeoutMs > 0 ? arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                                [this] { return !reports_.empty(); })
                                           : !reports_.empty();
        if (!waiting) {
            return kHidTimedOut;
        }
        const size_t count = std::min(length, reports_.front().size());
        std::memcpy(buffer, reports_.front().data(), count);
        reports_.pop_front();
        from = handles.front();
        return static_cast<int>(count);
    }
    int write(HidDeviceHandle, const uint8_t* data, size_t length) override
    {
        return data == nullptr ? kHidRefused : static_cast<int>(length);
    }
    void close(HidDeviceHandle) override {}
    int64_t nowMicroseconds() override { return nowNs() / 1000; }
    void sleepMicroseconds(int64_t duration) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(duration));
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<PresenterReport> reports_;
};

/// The input layer the cursor manager calls: notes the time of every pointer
/// motion, then passes the call on.
class StampingInputLayer final : public PVInputLayer
{
  public:
    explicit StampingInputLayer(PVInputLayer& inner) : inner_(inner) {}

    bool available() const override { return true; }
    void motion(QPointF point, bool leftHeld) override
    {
        const int64_t at = nowNs();
        uint64_t report = 0;
        int64_t handedAt = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            report = handedCount_;
            handedAt = handedAtNs_;
        }
        if (report != 0 && report != lastMeasured_) {
            lastMeasured_ = report;
            latenciesNs.push_back(at - handedAt);
        }
        inner_.motion(point, leftHeld);
    }
    void leftButton(QPointF point, bool down, uint64_t clickState) override
    {
        inner_.leftButton(point, down, clickState);
    }
    std::optional<QPointF> pointerPosition() override { return inner_.pointerPosition(); }

    /// Called by the feeding thread as it hands a report over.
    void handing()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++handedCount_;
        handedAtNs_ = nowNs();
    }

    /// One per pointer move (main thread).
    std::vector<int64_t> latenciesNs;

  private:
    PVInputLayer& inner_;
    std::mutex mutex_;
    uint64_t handedCount_ = 0;
    int64_t handedAtNs_ = 0;
    uint64_t lastMeasured_ = 0;
};

/// One stretch of the run: the presenter moves in one button mode.
struct ModeStretch
{
    const char* name;
    uint64_t buttonMode;
};

constexpr ModeStretch kStretches[] = {
    {"blackout", 0},
    {"cursor", 2},
    {"magnifier", 4},
};
constexpr size_t kStretchCount = std::size(kStretches);

// Time the magnifier's hot button is held, and then left, in turn.
constexpr double kMagnifierHoldSeconds = 2.0;

/// Hand-held motion from `from` to `from + seconds` (in seconds of the whole
/// run): slowly changing turns about all three axes, in steps of 0.1 s.
/// `between` is called at the start of every step with its time.
template <typename Between>
void turns(PresenterScenario& scenario, double from, double seconds, Between between)
{
    for (double t = 0.0; t < seconds; t += 0.1) {
        between(t);
        const double at = from + t;
        const PresenterMotion::Vector rate{0.3 * std::sin(0.7 * at), 0.35 * std::sin(0.45 * at + 1.0),
                                          0.5 * std::cos(0.3 * at)};
        scenario.turn(rate, std::hypot(rate[0], rate[1], rate[2]), std::min(0.1, seconds - t));
    }
}

/// Settles, then for each stretch: a click that opens it, then `seconds` of
/// motion; in magnifier mode the hot button is held every other two
/// seconds. The clicks are the scenario's only hot-button clicks.
PresenterScenario presenter(double seconds)
{
    PresenterScenario scenario(
        {.deviceNumber = 0x57,
         .motion = {.seed = 11, .gyroOffset = {0.004, -0.003, 0.002}, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.identity().paired().battery(90).still(2.0);
    double from = 0.0;
    for (const ModeStretch& stretch : kStretches) {
        scenario.button(presenterButtonHotClick);
        bool held = false;
        turns(scenario, from, seconds, [&](double t) {
            if (stretch.buttonMode != PVButtonModeMagnifier) {
                return;
            }
            const bool hold = std::fmod(t, 2.0 * kMagnifierHoldSeconds) >= kMagnifierHoldSeconds;
            if (hold != held) {
                scenario.button(hold ? presenterButtonHotDown : presenterButtonHotUp);
                held = hold;
            }
        });
        if (held) {
            scenario.button(presenterButtonHotUp);
        }
        from += seconds;
    }
    return scenario;
}

bool isHotClick(const PresenterReport& report)
{
    return report[1] == 3 && report[3] == presenterButtonHotClick;
}

/// The presenter pairs and reports its battery, without motion.
PresenterScenario pairedOnly()
{
    PresenterScenario scenario({.deviceNumber = 0x57});
    scenario.identity().paired().battery(90);
    return scenario;
}

double timespecSeconds(const timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double clockSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return timespecSeconds(time);
}

long voluntarySwitches(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_nvcsw;
}

double wallSeconds()
{
    return static_cast<double>(nowNs()) * 1e-9;
}

/// What the program's own threads used between two readings, all taken on
/// the thread that plays the presenter, whose own share is left out: CPU
/// time in percent of one core, and voluntary context switches (a thread
/// went to sleep and was woken again) per second.
class ProgramShare
{
  public:
    void start()
    {
        wallStart_ = wallSeconds();
        processCpuStart_ = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        feederCpuStart_ = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        processSwitchesStart_ = voluntarySwitches(RUSAGE_SELF);
        feederSwitchesStart_ = voluntarySwitches(RUSAGE_THREAD);
    }
    void stop()
    {
        const double wall = wallSeconds() - wallStart_;
        if (!(wall > 0.0)) {
            return;
        }
        const double cpu = (clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart_) -
                           (clockSeconds(CLOCK_THREAD_CPUTIME_ID) - feederCpuStart_);
        const long switches = (voluntarySwitches(RUSAGE_SELF) - processSwitchesStart_) -
                              (voluntarySwitches(RUSAGE_THREAD) - feederSwitchesStart_);
        cpuPercent = 100.0 * cpu / wall;
        wakeupsPerSecond = static_cast<double>(switches) / wall;
    }

    double cpuPercent = 0.0;
    double wakeupsPerSecond = 0.0;

  private:
    double wallStart_ = 0.0;
    double processCpuStart_ = 0.0;
    double feederCpuStart_ = 0.0;
    long processSwitchesStart_ = 0;
    long feederSwitchesStart_ = 0;
};

/// A field of /proc/self/status in kB ("VmRSS: %ld kB", say), in MiB; 0
/// when it cannot be read.
double statusMegabytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0.0;
    }
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, field, &kilobytes) == 1) {
            break;
        }
    }
    std::fclose(status);
    return static_cast<double>(kilobytes) / 1024.0;
}

double residentMegabytes()
{
    return statusMegabytes("VmRSS: %ld kB");
}

/// The largest resident memory of a part of the run: the kernel's
/// high-water mark, set back to the resident size at the part's start, so
/// that a picture that lives for a few milliseconds counts too; where the
/// mark cannot be set back, the largest of readings ten times a second.
class PeakResident
{
  public:
    void start()
    {
        std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
        markSetBack_ = refs != nullptr && std::fputs("5", refs) >= 0;
        if (refs != nullptr && std::fclose(refs) != 0) {
            markSetBack_ = false;
        }
    }
    void read() { largestMb_ = std::max(largestMb_, residentMegabytes()); }
    void stop()
    {
        read();
        if (markSetBack_) {
            largestMb_ = std::max(largestMb_, statusMegabytes("VmHWM: %ld kB"));
        }
    }
    double largestMb() const { return largestMb_; }

  private:
    bool markSetBack_ = false;
    double largestMb_ = 0.0;
};

double percentileUs(std::vector<int64_t> values, double fraction)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return static_cast<double>(values[std::min(at, values.size() - 1)]) / 1000.0;
}

/// The figures of one part of the run.
struct PartFigures
{
    const char* name = "";
    ProgramShare share;
    PeakResident resident;

    void start()
    {
        share.start();
        resident.start();
    }
    void stop()
    {
        share.stop();
        resident.stop();
    }
};

} // namespace

int main(int argc, char** argv)
{
    double seconds = 60.0;
    double idleSeconds = 10.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--idle-seconds") == 0 && i + 1 < argc) {
            idleSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: pelvaro_latency [--seconds N] [--idle-seconds N]\n");
            return 2;
        }
    }
    if (!(seconds > 0.0) || !(idleSeconds > 0.0)) {
        std::fprintf(stderr, "pelvaro_latency: the run needs a positive number of seconds\n");
        return 2;
    }
    PVReturnLargeBlocksToTheSystem(); // as the program does at start
    if (std::getenv("DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    setenv("VNX_LOG_GLOBAL_LEVEL", "OFF", 1);
    QTemporaryDir home; // settings and calibration of this run only
    setenv("XDG_DATA_HOME", home.path().toUtf8().constData(), 1);
    QApplication application(argc, argv);

    PVModelManager& models = PVModelManager::sharedInstance();
    models.settingDevice().buttonSetting.set(PVButtonModeCursor);
    PVGlobalObjectManager& globals = PVGlobalObjectManager::sharedInstance();
    PVExtraWindowManager& overlays = PVExtraWindowManager::sharedInstance();
    X11InputLayer x11;
    StampingInputLayer input(x11);
    PVCursorManager cursor(input, PVCursorManager::environmentOf(globals));
    PVHIDEventHandler handler({globals, models, overlays, cursor, PVNotificationCenter::defaultCenter()});
    PVEventHandler actions({handler, models, overlays, cursor});

    HandedReports receiver;
    PVLaunchParts parts = PVLaunchParts::application(&receiver);
    parts.eventHandler = [&]() -> PVHIDEventHandler& { return handler; };
    parts.startObserving = [&] { actions.startObserving(); };
    parts.getPPTVersion = [] { return std::optional<QString>(); }; // no presentation program is asked
    PVAppDelegate delegate(std::move(parts));
    delegate.launchPresenterRuntime(); // no settings window: only the runtime is measured

    PresenterScenario scenario = presenter(seconds);
    const int64_t reportCount = scenario.reportCount();
    PartFigures idle;
    idle.name = "idle";
    PartFigures moving[kStretchCount];
    for (size_t i = 0; i < kStretchCount; ++i) {
        moving[i].name = kStretches[i].name;
    }
    auto setButtonMode = [&](uint64_t mode) {
        QMetaObject::invokeMethod(
            &application,
            [&models, mode] {
                models.settingDevice().buttonSetting.set(mode);
                setButtonOnlyModeForButtonMode(mode);
            },
            Qt::BlockingQueuedConnection);
    };
    std::thread feeder([&] {
        // Paired, then quiet: the receiver open and nothing to read. The
        // first seconds let the launch and the pairing settle, and the
        // reader settle the link (three opens, each with its burst of mode
        // reports, 0.6 s apart), which it does once after a plug-in.
        PresenterScenario paired = pairedOnly();
        while (auto timed = paired.next()) {
            receiver.hand(timed->report);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        idle.start();
        const Clock::time_point idleEnd =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(idleSeconds));
        while (Clock::now() < idleEnd) {
            idle.resident.read();
            std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(100), idleEnd - Clock::now()));
        }
        idle.stop();

        const Clock::time_point start = Clock::now() + std::chrono::milliseconds(200);
        PartFigures* part = nullptr;
        size_t stretch = 0;
        Clock::time_point nextRssReading = start;
        while (auto timed = scenario.next()) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(timed->timeUs));
            if (isHotClick(timed->report) && stretch < kStretchCount) {
                if (part != nullptr) {
                    part->stop();
                }
                setButtonMode(kStretches[stretch].buttonMode);
                part = &moving[stretch++];
                part->start();
            }
            input.handing();
            receiver.hand(timed->report);
            if (part != nullptr && Clock::now() >= nextRssReading) {
                part->resident.read();
                nextRssReading = Clock::now() + std::chrono::milliseconds(100);
            }
        }
        // The last report's road, then the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (part != nullptr) {
            part->stop();
        }
        QMetaObject::invokeMethod(&application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    feeder.join();

    std::printf("reports: %lld\n", static_cast<long long>(reportCount));
    std::printf("pointer_moves: %zu\n", input.latenciesNs.size());
    std::printf("p50_us: %.1f\n", percentileUs(input.latenciesNs, 0.50));
    std::printf("p99_us: %.1f\n", percentileUs(input.latenciesNs, 0.99));
    std::printf("max_us: %.1f\n", percentileUs(input.latenciesNs, 1.0));
    double largestRssMb = idle.resident.largestMb();
    std::printf("cpu_percent_%s: %.2f\n", idle.name, idle.share.cpuPercent);
    for (const PartFigures& part : moving) {
        std::printf("cpu_percent_%s: %.2f\n", part.name, part.share.cpuPercent);
        largestRssMb = std::max(largestRssMb, part.resident.largestMb());
    }
    std::printf("wakeups_per_s_%s: %.1f\n", idle.name, idle.share.wakeupsPerSecond);
    for (const PartFigures& part : moving) {
        std::printf("wakeups_per_s_%s: %.1f\n", part.name, part.share.wakeupsPerSecond);
    }
    std::printf("rss_mb_%s: %.1f\n", idle.name, idle.resident.largestMb());
    for (const PartFigures& part : moving) {
        std::printf("rss_mb_%s: %.1f\n", part.name, part.resident.largestMb());
    }
    std::printf("rss_mb: %.1f\n", largestRssMb);
    // The worker threads stopped and joined, the run's folder goes; then the
    // program's own leave, which runs no destructor of the windows and
    // connections made above.
    stopHidThreads();
    home.remove();
    PVProgramEnd::leave(input.latenciesNs.empty() ? 1 : 0);
}

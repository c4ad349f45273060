// The activity tracker over real walks with a foot-switch step count: the
// Oxford step counter data set (Creative Commons Attribution 4.0), whose
// walks real_walks.sh extracts into the build folder.
//
// Each walk folder holds accelerometer.csv (t_ns, accuracy, x, y, z: the
// phone's irregular Android events with gravity, m/s^2) and stepcounter.csv
// (t_ns, foot1, foot2: two foot switches at about 10 Hz; a step is every
// 0 -> 1 change of either; the truth is the count stats.csv states where it
// states one; beside it the truth without the switches' bounces). The
// events are resampled to the period the tracker is granted (100 Hz unless
// --rate says otherwise): one record per period, as a fusion engine
// delivers them, the mean of the events' linear interpolation over it. They
// feed a tracker of the tests' fixture configuration (phone or watch; 1-s
// frames and the device's fitted window unless --frame and --window say
// otherwise).
// Per walk: the truth, the steps counted, the error, and the share of
// classification frames that read walking (the verdict the step detector
// follows: the most likely activity on a phone, the gait classifier's on a
// watch); then the mean absolute error and the walks within 5 % and 10 %.
// Printed figures, never a pass/fail.
//
//   bench_real_walks --walks DIR [--device phone|watch] [--rate HZ]
//                    [--frame S] [--window N] [--only NAME]
//   bench_real_walks --walks DIR --cut NAME FROM_S SECONDS OUT_FILE [--rate HZ]
//   bench_real_walks --generated [--frame S] [--window N]
//
// --cut writes a stretch of one walk, resampled, as a fixture for the tests
// (recordedWalk.h reads it). --generated measures the same tracker on cases
// no threshold was fitted to: fresh draws of the tests' body-motion
// generator (bodyMotion.h), walks that must count and rides, stillness and
// fidgeting that must not, on a phone and a watch.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "activity/ActivityClassifier.h"
#include "bodyMotion.h"
#include "gaitMatrix.h"
#include "recordedWalk.h"

namespace {

using namespace vnx::activitytest;
namespace fs = std::filesystem;

/// One Android accelerometer event.
struct Event
{
    std::int64_t ns;
    float a[3];
};

std::vector<Event> readEvents(const fs::path& file)
{
    std::vector<Event> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        Event e{};
        int accuracy = 0;
        long long ns = 0;
        if (std::sscanf(line.c_str(), "%lld,%d,%f,%f,%f", &ns, &accuracy, &e.a[0], &e.a[1], &e.a[2]) != 5)
            continue;
        e.ns = ns;
        if (!events.empty() && e.ns <= events.back().ns)
            continue; // a repeated or backward time stamp
        events.push_back(e);
    }
    return events;
}

/// A foot's switch closing again sooner than this after it closed is a
/// bounce: no stride is that short, even running.
constexpr double kShortestStrideS = 0.4;

/// The 0 -> 1 changes of either foot switch: the steps' times in seconds
/// from startNs, and the bounces left out of them.
struct FootSwitches
{
    std::vector<double> stepsS;
    int bounces = 0;
};

FootSwitches footSwitchSteps(const fs::path& file, std::int64_t startNs)
{
    std::ifstream in(file);
    std::string line;
    int previous[2] = {-1, -1};
    double lastS[2] = {-1e9, -1e9};
    FootSwitches switches;
    while (std::getline(in, line)) {
        long long ns = 0;
        int foot[2] = {0, 0};
        if (std::sscanf(line.c_str(), "%lld,%d,%d", &ns, &foot[0], &foot[1]) != 3)
            continue;
        const double t = static_cast<double>(ns - startNs) * 1e-9;
        for (int k = 0; k < 2; ++k) {
            if (previous[k] == 0 && foot[k] == 1) {
                if (t - lastS[k] < kShortestStrideS)
                    ++switches.bounces;
                else
                    switches.stepsS.push_back(t);
                lastS[k] = t;
            }
            previous[k] = foot[k];
        }
    }
    return switches;
}

/// Mean absolute and signed error and the walks within 5 and 10 %.
struct ErrorSummary
{
    int walks = 0, within5 = 0, within10 = 0;
    double absoluteSum = 0, signedSum = 0;

    void add(double error)
    {
        ++walks;
        absoluteSum += std::fabs(error);
        signedSum += error;
        within5 += std::fabs(error) <= 5.0;
        within10 += std::fabs(error) <= 10.0;
    }
    void print(const char* prefix) const
    {
        std::printf("%smean_error_percent: %+.1f\n%smean_absolute_error_percent: %.1f\n"
                    "%swithin_5_percent: %d\n%swithin_10_percent: %d\n",
                    prefix, signedSum / walks, prefix, absoluteSum / walks, prefix, within5, prefix, within10);
    }
};

double errorPercent(std::uint32_t steps, int truth)
{
    return 100.0 * (static_cast<double>(steps) - truth) / truth;
}

/// The data set's own step count per walk (stats.csv: dir, user, phone,
/// position, surface, duration, steps), by walk name.
std::map<std::string, int> statedSteps(const fs::path& walks)
{
    std::map<std::string, int> steps;
    for (const auto& entry : fs::recursive_directory_iterator(walks)) {
        if (entry.path().filename() != "stats.csv")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            const auto comma = line.find(',');
            const auto last = line.rfind(',');
            if (comma != std::string::npos && last != comma)
                steps[line.substr(0, comma)] = std::atoi(line.c_str() + last + 1);
        }
    }
    return steps;
}

/// The events' value at time t (ns), interpolated between the two around it
/// (next: the index of the first event at or after t, advanced here).
void interpolate(const std::vector<Event>& events, std::int64_t t, std::size_t& next, double* a)
{
    while (events[next].ns < t)
        ++next;
    const Event& before = events[next - 1];
    const Event& after = events[next];
    const double f = static_cast<double>(t - before.ns) / static_cast<double>(after.ns - before.ns);
    for (int k = 0; k < 3; ++k)
        a[k] += before.a[k] + f * (after.a[k] - before.a[k]);
}

/// One record per periodUs from the first event's period on: the mean of
/// the events' linear interpolation over that period, taken every
/// millisecond, as a sensor filters what it delivers at a slower rate
/// (sampling the interpolation alone folds the faster events' shakes into
/// the step band at 25 Hz).
std::vector<vnx_Mobile_Output_s> resample(const std::vector<Event>& events, std::int32_t periodUs)
{
    std::vector<vnx_Mobile_Output_s> records;
    if (events.size() < 2)
        return records;
    constexpr std::int64_t kStepNs = 1000000;
    const std::int64_t periodNs = std::int64_t{periodUs} * 1000;
    const std::int64_t steps = std::max<std::int64_t>(1, periodNs / kStepNs);
    const std::int64_t start = events.front().ns + periodNs;
    std::size_t next = 1;
    for (std::int64_t t = start; t <= events.back().ns; t += periodNs) {
        double a[3] = {0, 0, 0};
        for (std::int64_t s = steps - 1; s >= 0; --s)
            interpolate(events, t - s * (periodNs / steps), next, a);
        vnx_Mobile_Output_s r{};
        r.validBits = VNX_MOBILE_BIT_ACCELEROMETER;
        r.timeUs = static_cast<std::uint32_t>((t - start) / 1000);
        for (int k = 0; k < 3; ++k)
            r.accelerometer[k] = static_cast<float>(a[k] / static_cast<double>(steps));
        records.push_back(r);
    }
    return records;
}

struct Options
{
    fs::path walks;
    std::int32_t deviceKind = 0;
    double rateHz = 100.0; ///< the recordings' slowest phone delivers 100 Hz
    double frameS = 1.0;
    int window = 0; ///< 0: the device's fitted window
    std::string only;
    std::string cutName;
    double cutFromS = 0, cutSeconds = 0;
    fs::path cutFile;
    bool generated = false;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: bench_real_walks --walks DIR [--device phone|watch] [--rate HZ] [--frame S] "
                         "[--window N] [--only NAME]\n"
                         "       bench_real_walks --walks DIR --cut NAME FROM_S SECONDS OUT_FILE [--rate HZ]\n"
                         "       bench_real_walks --generated [--frame S] [--window N]\n");
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (arg == "--walks")
            o.walks = value();
        else if (arg == "--device") {
            const std::string d = value();
            if (d != "phone" && d != "watch")
                usage();
            o.deviceKind = d == "phone" ? 0 : 1;
        } else if (arg == "--rate")
            o.rateHz = std::atof(value().c_str());
        else if (arg == "--frame")
            o.frameS = std::atof(value().c_str());
        else if (arg == "--window")
            o.window = std::atoi(value().c_str());
        else if (arg == "--only")
            o.only = value();
        else if (arg == "--cut") {
            o.cutName = value();
            o.cutFromS = std::atof(value().c_str());
            o.cutSeconds = std::atof(value().c_str());
            o.cutFile = value();
        } else if (arg == "--generated")
            o.generated = true;
        else
            usage();
    }
    if ((o.walks.empty() && !o.generated) || o.rateHz <= 0)
        usage();
    return o;
}

/// Walk folders: those under dir holding both files, by name.
std::vector<fs::path> walkFolders(const fs::path& dir)
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_directory() && fs::exists(entry.path() / "accelerometer.csv") &&
            fs::exists(entry.path() / "stepcounter.csv"))
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

int cut(const Options& o, std::int32_t periodUs)
{
    for (const fs::path& folder : walkFolders(o.walks)) {
        if (folder.filename() != o.cutName)
            continue;
        const std::vector<Event> events = readEvents(folder / "accelerometer.csv");
        const auto records = resample(events, periodUs);
        const auto from = static_cast<std::size_t>(std::llround(o.cutFromS * 1e6 / periodUs));
        const auto count = static_cast<std::size_t>(std::llround(o.cutSeconds * 1e6 / periodUs));
        if (from + count > records.size()) {
            std::fprintf(stderr, "%s is shorter than the cut\n", o.cutName.c_str());
            return 1;
        }
        const double fromS = static_cast<double>(from) * periodUs * 1e-6;
        const double toS = static_cast<double>(from + count) * periodUs * 1e-6;
        std::vector<double> steps;
        for (double t : footSwitchSteps(folder / "stepcounter.csv", events.front().ns).stepsS)
            if (t >= fromS && t < toS)
                steps.push_back(t - fromS);
        std::ofstream out(o.cutFile);
        std::ostringstream source;
        source << o.cutName << ", " << fromS << " s to " << toS << " s";
        writeRecordedWalk(out, source.str(), periodUs, steps,
                          std::vector<vnx_Mobile_Output_s>(records.begin() + static_cast<std::ptrdiff_t>(from),
                                                           records.begin() +
                                                               static_cast<std::ptrdiff_t>(from + count)));
        return out ? 0 : 1;
    }
    std::fprintf(stderr, "no walk %s under %s\n", o.cutName.c_str(), o.walks.c_str());
    return 1;
}

/// Fresh draws of the generator (seeds no test uses), 60 s each at 50 and
/// 200 Hz, three per case: a walk's worst step error and least walking
/// share, and the most steps a motion that is no walk counted.
void generatedCases(const Options& o)
{
    constexpr int kDraws = 3;
    constexpr double kSeconds = 60.0;
    const std::int32_t periodsUs[] = {20000, 5000};
    const auto frameUs = static_cast<std::uint32_t>(std::lround(o.frameS * 1e6));
    const char* devices[] = {"phone", "watch"};
    struct Place
    {
        Carriage carriage;
        const char* name;
    };
    const Place places[] = {{Carriage::Trunk, "trunk"},
                            {Carriage::Pocket, "pocket"},
                            {Carriage::Hand, "hand"},
                            {Carriage::Wrist, "wrist"},
                            {Carriage::SwingingWrist, "swinging arm"}};
    std::printf("Cases not fitted to: the generator's fresh draws, %d per case, %.0f s, %.2f-s frames\n", kDraws,
                kSeconds, frameUs * 1e-6);
    std::printf("walks: worst step error %% of the draws / least share of walking frames %%, at 50 and 200 Hz\n");
    for (int device = 0; device < 2; ++device) {
        for (const Place& place : places) {
            std::printf("  %s %-12s", devices[device], place.name);
            for (double cadenceHz : {1.2, 1.6, 2.0, 2.4}) {
                const double bounceMs2 = 0.6 + 1.0 * (cadenceHz - 0.6);
                for (std::int32_t periodUs : periodsUs) {
                    double worst = 0, leastWalking = 1;
                    for (int draw = 0; draw < kDraws; ++draw) {
                        std::size_t truth = 0;
                        const auto records =
                            bodyRecords({Movement::Walk, place.carriage, cadenceHz, bounceMs2, 2.0}, periodUs,
                                        kSeconds, 118100 + draw, &truth);
                        const MatrixVerdicts v = runTrackerCase(
                            {device, frameUs, static_cast<std::uint8_t>(o.window), periodUs}, records);
                        const double error = errorPercent(v.steps, static_cast<int>(truth));
                        worst = std::fabs(error) > std::fabs(worst) ? error : worst;
                        leastWalking = std::min(leastWalking, matrixShare(device == 0 ? v.mostLikely : v.lda, 4,
                                                                          vnx::activity::kActivityWalking));
                    }
                    std::printf(" %+5.1f/%3.0f", worst, 100 * leastWalking);
                }
                std::printf(" |");
            }
            std::printf("  (cadences 1.2, 1.6, 2.0, 2.4 Hz)\n");
        }
    }
    struct Ride
    {
        const char* name;
        BodyMotion motion;
    };
    const Ride rides[] = {{"car, trunk", {Movement::Car, Carriage::Trunk}},
                          {"car, hand", {Movement::Car, Carriage::Hand}},
                          {"car, pocket", {Movement::Car, Carriage::Pocket}},
                          {"bicycle, trunk", {Movement::Bicycle, Carriage::Trunk}},
                          {"bicycle, hand", {Movement::Bicycle, Carriage::Hand}},
                          {"bicycle, pocket", {Movement::Bicycle, Carriage::Pocket}},
                          {"bicycle, wrist", {Movement::Bicycle, Carriage::Wrist}},
                          {"bicycle, hard, wrist", {Movement::Bicycle, Carriage::Wrist, 0.0, 0.6}},
                          {"still", {Movement::Still, Carriage::Trunk}},
                          {"fidgeting, hand", {Movement::Fidget, Carriage::Hand}},
                          {"fidgeting, wrist", {Movement::Fidget, Carriage::Wrist}}};
    std::printf("no walks: most steps a draw counted in %.0f s, phone and watch at 50 and 200 Hz\n", kSeconds);
    for (const Ride& ride : rides) {
        std::printf("  %-22s", ride.name);
        for (int device = 0; device < 2; ++device) {
            for (std::int32_t periodUs : periodsUs) {
                std::uint32_t most = 0;
                for (int draw = 0; draw < kDraws; ++draw)
                    most = std::max(most, runTrackerCase({device, frameUs, static_cast<std::uint8_t>(o.window),
                                                          periodUs},
                                                         bodyRecords(ride.motion, periodUs, kSeconds, 118200 + draw))
                                              .steps);
                std::printf(" %5u", most);
            }
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    const auto periodUs = static_cast<std::int32_t>(std::lround(1e6 / o.rateHz));
    if (!o.cutName.empty())
        return cut(o, periodUs);
    if (o.generated) {
        generatedCases(o);
        return 0;
    }

    const std::vector<fs::path> folders = walkFolders(o.walks);
    if (folders.empty()) {
        std::fprintf(stderr, "no walks under %s\n", o.walks.c_str());
        return 1;
    }
    TrackerSetup setup;
    setup.deviceKind = o.deviceKind;
    setup.frameUs = static_cast<std::uint32_t>(std::lround(o.frameS * 1e6));
    setup.window = static_cast<std::uint8_t>(o.window);
    setup.periodUs = periodUs;

    std::printf("Real walks: the Oxford step counter data set (Creative Commons Attribution 4.0, "
                "https://creativecommons.org/licenses/by/4.0/), resampled\n");
    const int window = o.window != 0 ? o.window
                                     : (o.deviceKind == 0 ? vnx::ldatraining::kPhoneWindow
                                                          : vnx::ldatraining::kWatchWindow);
    std::printf("device %s, %.0f Hz, %.2f-s frames, window %d; walk %%: frames after the window's warm-up\n",
                o.deviceKind == 0 ? "phone" : "watch", 1e6 / periodUs, setup.frameUs * 1e-6, window);
    std::printf("truth: the data set's count; debounced: without a foot switch's bounces (closing again within "
                "%.1f s)\n",
                kShortestStrideS);
    std::printf("  %-36s %6s %6s %8s %10s %8s %7s\n", "walk", "truth", "steps", "error %", "debounced", "error %",
                "walk %");
    const std::map<std::string, int> statedByWalk = statedSteps(o.walks);
    std::vector<std::string> notes;
    ErrorSummary stated, debounced;
    for (const fs::path& folder : folders) {
        const std::string name = folder.filename().string();
        if (!o.only.empty() && name.find(o.only) == std::string::npos)
            continue;
        // The data set's count where it states one: a foot-switch record
        // that ends before the walk (Samsung_Jamie_Hard_InHand_2 stops
        // after 106 of 152 s) counts too few.
        const std::vector<Event> events = readEvents(folder / "accelerometer.csv");
        if (events.empty()) {
            std::printf("  %-36s no accelerometer events\n", name.c_str());
            continue;
        }
        const FootSwitches switches = footSwitchSteps(folder / "stepcounter.csv", events.front().ns);
        const int switchCount = static_cast<int>(switches.stepsS.size()) + switches.bounces;
        const auto statedTruth = statedByWalk.find(name);
        const int truth = statedTruth != statedByWalk.end() ? statedTruth->second : switchCount;
        const int debouncedTruth = truth - switches.bounces;
        if (truth != switchCount)
            notes.push_back(name + ": the foot switches give " + std::to_string(switchCount) +
                            ", the data set states " + std::to_string(truth));
        const auto records = resample(events, periodUs);
        const MatrixVerdicts v = runTrackerCase(setup, records);
        if (v.status != VNX_STATUS_SUCCESS || debouncedTruth <= 0) {
            std::printf("  %-36s refused (status %d, truth %d)\n", name.c_str(), v.status, truth);
            continue;
        }
        const auto& frames = o.deviceKind == 0 ? v.mostLikely : v.lda;
        std::printf("  %-36s %6d %6u %+8.1f %10d %+8.1f %7.0f\n", name.c_str(), truth, v.steps,
                    errorPercent(v.steps, truth), debouncedTruth, errorPercent(v.steps, debouncedTruth),
                    100 * matrixShare(frames, static_cast<std::size_t>(window), vnx::activity::kActivityWalking));
        stated.add(errorPercent(v.steps, truth));
        debounced.add(errorPercent(v.steps, debouncedTruth));
    }
    for (const std::string& note : notes)
        std::printf("  truth of %s\n", note.c_str());
    if (stated.walks == 0)
        return 1;
    std::printf("walks: %d\n", stated.walks);
    stated.print("");
    debounced.print("debounced_");
    return 0;
}

// Which of the program's threads wake, and why: samples the voluntary and
// involuntary context switches of every thread of a process from
// /proc/PID/task/*/status, and then splits them by the presenter's buttons,
// whose reports the program's timing trace (PELVARO_TIMING_TRACE) marks with
// their codes.
//
//   thread_switches sample --pid PID --out FILE [--period-ms N]
//       samples every N ms (default 100) until SIGINT or SIGTERM, then
//       writes "<monotonic ns> <thread id> <voluntary> <involuntary> <name>"
//       lines to FILE
//   thread_switches table --pid PID --samples FILE --trace FILE [--label L]
//       prints one line per stretch and thread:
//       "<label> <stretch> <thread> <voluntary/s> <involuntary/s> <seconds>"
//
// Stretches: "free" while no button is held, "click" the half second from a
// hot-button click on (what the click sets off), "hot" while the hot button
// is held, "pointer" while the pointer button is held. An interval between
// two samples in which a button changed is left out, so every count belongs
// to one stretch. Threads are named by
// their own names ("main" for the process's first thread); threads of one
// name (Qt's pooled threads) are summed.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <time.h>

#include "untilStopped.h"

namespace {

using vnx::bench::monotonicNs;
using vnx::bench::stopRequested;

struct Sample
{
    int64_t timeNs;
    long tid;
    long voluntary;
    long involuntary;
    std::string name;
};

// One thread's status: its name and both switch counts; false when the
// thread ended meanwhile.
bool readStatus(const std::string& path, Sample& sample)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char line[256];
    int seen = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "Name:\t", 6) == 0) {
            sample.name = line + 6;
            while (!sample.name.empty() && (sample.name.back() == '\n' || sample.name.back() == ' ')) {
                sample.name.pop_back();
            }
            std::replace(sample.name.begin(), sample.name.end(), ' ', '_');
            ++seen;
        } else if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0) {
            sample.voluntary = std::strtol(line + 24, nullptr, 10);
            ++seen;
        } else if (std::strncmp(line, "nonvoluntary_ctxt_switches:", 27) == 0) {
            sample.involuntary = std::strtol(line + 27, nullptr, 10);
            ++seen;
        }
    }
    std::fclose(file);
    return seen == 3;
}

int sample(long pid, const char* outPath, long periodMs)
{
    vnx::bench::stopOnSignals();
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::vector<Sample> samples;
    samples.reserve(1 << 16);
    int64_t next = monotonicNs();
    while (!stopRequested) {
        DIR* directory = opendir(tasks.c_str());
        if (directory == nullptr) {
            break; // the process ended
        }
        const int64_t now = monotonicNs();
        while (const dirent* entry = readdir(directory)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            Sample s{now, std::strtol(entry->d_name, nullptr, 10), 0, 0, {}};
            if (readStatus(tasks + "/" + entry->d_name + "/status", s)) {
                samples.push_back(std::move(s));
            }
        }
        closedir(directory);
        next += periodMs * 1'000'000;
        const timespec at{static_cast<time_t>(next / 1'000'000'000), static_cast<long>(next % 1'000'000'000)};
        while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    std::FILE* out = std::fopen(outPath, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", outPath);
        return 1;
    }
    for (const Sample& s : samples) {
        std::fprintf(out, "%lld %ld %ld %ld %s\n", static_cast<long long>(s.timeNs), s.tid, s.voluntary,
                     s.involuntary, s.name.c_str());
    }
    std::fclose(out);
    return 0;
}

enum Stretch
{
    Free,
    Click,
    Hot,
    Pointer,
};

/// What a click sets off (a click of the pointer, a look for a slide show)
/// is counted apart for this long.
constexpr int64_t kClickNs = 500'000'000;

const char* nameOf(Stretch stretch)
{
    switch (stretch) {
    case Free:
        return "free";
    case Click:
        return "click";
    case Hot:
        return "hot";
    case Pointer:
        return "pointer";
    }
    return "?";
}

// The button reports of the trace: "read <ns> 3 <code>".
struct ButtonChange
{
    int64_t timeNs;
    int code;
};

std::vector<ButtonChange> buttonChanges(const char* tracePath)
{
    std::vector<ButtonChange> changes;
    std::ifstream trace(tracePath);
    std::string step;
    long long timeNs = 0;
    long long kind = 0;
    long long code = 0;
    while (trace >> step >> timeNs >> kind >> code) {
        if (step == "read" && kind == 3) {
            changes.push_back({timeNs, static_cast<int>(code)});
        }
    }
    return changes;
}

// The stretch at a time, from the button codes before it: 4/5 pointer
// down/up, 7/8 hot down/up, 9 hot click.
Stretch stretchAt(const std::vector<ButtonChange>& changes, int64_t timeNs)
{
    bool hot = false;
    bool pointer = false;
    bool click = false;
    for (const ButtonChange& change : changes) {
        if (change.timeNs > timeNs) {
            break;
        }
        click = change.code == 9 && timeNs - change.timeNs < kClickNs;
        switch (change.code) {
        case 4:
            pointer = true;
            break;
        case 5:
            pointer = false;
            break;
        case 7:
            hot = true;
            break;
        case 8:
            hot = false;
            break;
        default:
            break;
        }
    }
    return pointer ? Pointer : hot ? Hot : click ? Click : Free;
}

// Whether the stretch changes between two times.
bool changeBetween(const std::vector<ButtonChange>& changes, int64_t fromNs, int64_t toNs)
{
    return std::any_of(changes.begin(), changes.end(), [&](const ButtonChange& c) {
        const bool clickEnds = c.code == 9 && c.timeNs + kClickNs > fromNs && c.timeNs + kClickNs <= toNs;
        return (c.timeNs > fromNs && c.timeNs <= toNs) || clickEnds;
    });
}

int table(long pid, const char* samplesPath, const char* tracePath, const std::string& label)
{
    const std::vector<ButtonChange> changes = buttonChanges(tracePath);
    // Samples by time, each a map of thread id to its sample.
    std::map<int64_t, std::map<long, Sample>> byTime;
    std::ifstream in(samplesPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Sample s{};
        long long timeNs = 0;
        if (fields >> timeNs >> s.tid >> s.voluntary >> s.involuntary >> s.name) {
            s.timeNs = timeNs;
            if (s.tid == pid) {
                s.name = "main";
            }
            byTime[s.timeNs][s.tid] = s;
        }
    }
    struct Counts
    {
        long voluntary = 0;
        long involuntary = 0;
    };
    std::map<std::pair<Stretch, std::string>, Counts> counts;
    double seconds[4] = {0, 0, 0, 0};
    const std::map<long, Sample>* previous = nullptr;
    int64_t previousNs = 0;
    for (const auto& [timeNs, threads] : byTime) {
        if (previous != nullptr && !changeBetween(changes, previousNs, timeNs)) {
            const Stretch stretch = stretchAt(changes, previousNs + (timeNs - previousNs) / 2);
            seconds[stretch] += static_cast<double>(timeNs - previousNs) / 1e9;
            for (const auto& [tid, s] : threads) {
                const auto before = previous->find(tid);
                Counts& c = counts[{stretch, s.name}];
                // A thread that started meanwhile counts from zero.
                c.voluntary += s.voluntary - (before != previous->end() ? before->second.voluntary : 0);
                c.involuntary += s.involuntary - (before != previous->end() ? before->second.involuntary : 0);
            }
        }
        previous = &threads;
        previousNs = timeNs;
    }
    for (const auto& [key, c] : counts) {
        const double s = seconds[key.first];
        if (s <= 0) {
            continue;
        }
        std::printf("%s %s %s %.1f %.1f %.1f\n", label.c_str(), nameOf(key.first), key.second.c_str(),
                    static_cast<double>(c.voluntary) / s, static_cast<double>(c.involuntary) / s, s);
    }
    return 0;
}

void usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s sample --pid PID --out FILE [--period-ms N]\n"
                 "       %s table --pid PID --samples FILE --trace FILE [--label L]\n",
                 program, program);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        usage(argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    long pid = 0;
    long periodMs = 100;
    const char* out = nullptr;
    const char* samples = nullptr;
    const char* trace = nullptr;
    std::string label = "-";
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--pid") {
            pid = std::strtol(value, nullptr, 10);
        } else if (option == "--out") {
            out = value;
        } else if (option == "--period-ms") {
            periodMs = std::max(1L, std::strtol(value, nullptr, 10));
        } else if (option == "--samples") {
            samples = value;
        } else if (option == "--trace") {
            trace = value;
        } else if (option == "--label") {
            label = value;
        } else {
            usage(argv[0]);
            return 2;
        }
    }
    if (command == "sample" && pid > 0 && out != nullptr) {
        return sample(pid, out, periodMs);
    }
    if (command == "table" && pid > 0 && samples != nullptr && trace != nullptr) {
        return table(pid, samples, trace, label);
    }
    usage(argv[0]);
    return 2;
}

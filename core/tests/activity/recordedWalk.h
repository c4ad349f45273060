#pragma once

// A stretch of a real recording as a compact text fixture: the times of
// the steps its foot switches took (seconds from the first sample, a
// switch's bounces left out), then
// accelerometer samples with gravity (m/s^2, three decimals) at one period,
// after comment lines that name where they come from. bench_real_walks
// --cut writes them from the walks of the Oxford step counter data set
// (Creative Commons Attribution 4.0); the tests read them back as fusion
// records.
//
//   # comment lines
//   steps_s 0.41 0.93 ...
//   period_us 20000
//   x y z
//   ...

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "sensorFusionMobile/mobileRecords.h"

namespace vnx::activitytest {

struct RecordedWalk
{
    std::vector<double> stepsS; ///< foot-switch steps, s from the first sample
    std::int32_t periodUs = 0;  ///< 0: the file could not be read
    std::vector<vnx_Mobile_Output_s> records;
};

inline void writeRecordedWalk(std::ostream& out, const std::string& source, std::int32_t periodUs,
                              const std::vector<double>& stepsS, const std::vector<vnx_Mobile_Output_s>& records)
{
    out << "# Accelerometer with gravity, m/s^2, resampled, and foot-switch steps: " << source << "\n"
        << "# From the Oxford step counter data set (github.com/Oxford-step-counter/DataSet),\n"
        << "# Creative Commons Attribution 4.0 (creativecommons.org/licenses/by/4.0/).\n"
        << "steps_s";
    char line[64];
    for (double t : stepsS) {
        std::snprintf(line, sizeof line, " %.2f", t);
        out << line;
    }
    out << "\nperiod_us " << periodUs << "\n";
    for (const vnx_Mobile_Output_s& r : records) {
        std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", r.accelerometer[0], r.accelerometer[1],
                      r.accelerometer[2]);
        out << line;
    }
}

/// The fixture's samples as records from time 0 on.
inline RecordedWalk readRecordedWalk(std::istream& in)
{
    RecordedWalk walk;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("steps_s", 0) == 0) {
            std::istringstream times(line.substr(7));
            for (double t = 0; times >> t;)
                walk.stepsS.push_back(t);
            continue;
        }
        if (walk.periodUs == 0) {
            if (std::sscanf(line.c_str(), "period_us %d", &walk.periodUs) != 1 || walk.periodUs <= 0)
                return {};
            continue;
        }
        vnx_Mobile_Output_s r{};
        if (std::sscanf(line.c_str(), "%f %f %f", &r.accelerometer[0], &r.accelerometer[1],
                        &r.accelerometer[2]) != 3)
            return {};
        r.validBits = VNX_MOBILE_BIT_ACCELEROMETER;
        r.timeUs = static_cast<std::uint32_t>(walk.records.size() * static_cast<std::uint32_t>(walk.periodUs));
        walk.records.push_back(r);
    }
    return walk;
}

} // namespace vnx::activitytest

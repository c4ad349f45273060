/*
 * Stores reference lines as text and compares fresh lines with stored ones. writeReference writes
 * the comment header and then "key value" lines. readReference skips that header and blank lines
 * and splits each remaining line back into a three-word key and the rest as its value, so written
 * lines read back unchanged. differences matches lines by key only: it reports changed and new
 * keys in fresh order, then stored keys that were not produced.
 */
#include "referenceFile.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vnx::reference {

namespace {

// Each line starts with '#', so readReference skips the whole block when the file is read back.
constexpr const char* kHeader =
    "# Reference outputs of the engine's roads: digests of every output record\n"
    "# of the main road, the mobile road and the desktop chain over the bench\n"
    "# trace and a short irregular one (ext/tests/referenceOutputs). The test\n"
    "# ReferenceOutputs fails when any output bit differs from these.\n"
    "#\n"
    "# A change that moves output bits on purpose renews this file in the same\n"
    "# commit, and its message says which outputs moved and why:\n"
    "#   KINEMORA_RENEW_REFERENCE_OUTPUTS=1 build/release/ext/tests/referenceOutputs/ext_referenceOutputs_tests\n"
    "#\n"
    "# <road> <trace> <what> <records> <digest>; <what> is a record type,\n"
    "# \"answers\" (the calls' results), \"calibration\" (the learned blocks at the\n"
    "# restart) or a block of input samples (everything they brought out).\n";

} // namespace

std::vector<ReferenceLine> readReference(const std::string& path)
{
    std::vector<ReferenceLine> lines;
    // A file that cannot be opened makes the first getline fail, so the result is an empty list.
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string road, trace, what;
        // The key is rebuilt with single spaces. The value is the rest of the line after leading
        // whitespace, so "<count> <digest>" stays one value.
        words >> road >> trace >> what;
        std::string value;
        std::getline(words >> std::ws, value);
        lines.push_back({road + " " + trace + " " + what, value});
    }
    return lines;
}

bool writeReference(const std::string& path, const std::vector<ReferenceLine>& lines)
{
    // Truncates, so lines no longer produced disappear from the file.
    std::ofstream out(path, std::ios::trunc);
    out << kHeader;
    for (const ReferenceLine& line : lines)
        out << line.key << ' ' << line.value << '\n';
    // Closing first flushes the buffer, so a write that fails only on the flush still shows in the
    // returned state.
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::string> differences(const std::vector<ReferenceLine>& stored,
                                     const std::vector<ReferenceLine>& fresh)
{
    std::map<std::string, std::string> before;
    for (const ReferenceLine& line : stored)
        before[line.key] = line.value;
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (const ReferenceLine& line : fresh) {
        seen.insert(line.key);
        const auto it = before.find(line.key);
        // For example, stored {A 1, B 2} and fresh {A 3, C 4} give "changed: A: 1 -> 3", then
        // "new: C 4", then "gone: B 2".
        if (it == before.end())
            found.push_back("new: " + line.key + " " + line.value);
        else if (it->second != line.value)
            found.push_back("changed: " + line.key + ": " + it->second + " -> " + line.value);
    }
    for (const ReferenceLine& line : stored)
        if (seen.count(line.key) == 0)
            found.push_back("gone: " + line.key + " " + line.value);
    return found;
}

} // namespace vnx::reference

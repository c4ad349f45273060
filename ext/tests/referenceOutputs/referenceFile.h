#pragma once

// The stored reference outputs: a text file of "<road> <trace> <what>
// <value>" lines under a comment header, and the comparison of fresh
// outputs with it.

#include <string>
#include <vector>

#include "roadDigests.h"

namespace vnx::reference {

/// The lines of a reference file (comments and blank lines skipped); an
/// empty list when it cannot be read.
std::vector<ReferenceLine> readReference(const std::string& path);

/// Writes the header and the lines; false when the file cannot be written.
bool writeReference(const std::string& path, const std::vector<ReferenceLine>& lines);

/// One line per difference, in the order of `fresh`, then the stored lines
/// no longer produced: "changed: <key>: <stored> -> <fresh>", "new: <key>
/// <fresh>", "gone: <key> <stored>". Empty when both agree.
std::vector<std::string> differences(const std::vector<ReferenceLine>& stored,
                                     const std::vector<ReferenceLine>& fresh);

} // namespace vnx::reference

#pragma once

// Paths of this build that the application tests read. Each is defined, in
// a source CMake generates, by the test programs that use it
// (kinemora_build_paths), so that no other source names a path of the clone.

/// The program as the build made it.
extern const char kPelvaroProgram[];
/// The loopback HTTPS server's certificates (remade by certs/makeCerts.sh).
extern const char kTestCertDir[];
/// The udev rule the package installs.
extern const char kUdevRulePath[];
/// The application's sources, which the localisation tests read.
extern const char kAppSourceDir[];
/// scripts/screenshots.sh and the screenshot driver it runs.
extern const char kScreenshotsScript[];
extern const char kScreenshotsDriver[];

#pragma once

// The application's package opener: runs xdg-open with the path as its only
// argument. No shell takes part, so quotes, semicolons or "$(...)" in a file
// name are just characters of the name.
//
// xdg-open says by its exit status whether the desktop could open the file
// (3: no program for it). Where the desktop hands the file on, it ends at
// once; where it runs the installer itself, it ends only with the installer.
// So a failure is what it reports within kVerdictMs; one still running then
// has the installer at work, and is left to run.

#include "platform/PVPackageOpener.h"

class PVXdgOpener final : public PVPackageOpener
{
  public:
    static constexpr const char* kProgram = "xdg-open";
    /// How long xdg-open has to report a failure.
    static constexpr int kVerdictMs = 10'000;

    void open(const QString& path, Opened opened) override;

    void setVerdictMs(int ms) { verdictMs_ = ms; }

  private:
    int verdictMs_ = kVerdictMs;
};

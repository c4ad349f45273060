/*
 * Sends standard output into a nameless temporary file while the object lives, so a test can read
 * back what was printed.
 */
#include "support/StdoutCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    // Text buffered before now still belongs to the real output.
    std::fflush(stdout);
    char name[] = "/tmp/pelvaro-stdout-XXXXXX";
    file_ = ::mkstemp(name);
    if (file_ >= 0) {
        ::unlink(name);
    }
    savedStdout_ = ::dup(STDOUT_FILENO);
    ::dup2(file_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    std::fflush(stdout);
    ::dup2(savedStdout_, STDOUT_FILENO);
    ::close(savedStdout_);
    ::close(file_);
}

std::string StdoutCapture::text() const
{
    std::fflush(stdout);
    std::string text;
    char chunk[4096];
    off_t offset = 0;
    for (;;) {
        // Reading from offset 0 with pread leaves the file position untouched, so output keeps
        // appending there.
        const ssize_t got = ::pread(file_, chunk, sizeof chunk, offset);
        if (got <= 0) {
            return text;
        }
        text.append(chunk, static_cast<size_t>(got));
        offset += got;
    }
}

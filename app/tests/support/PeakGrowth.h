#pragma once

// How far the resident memory of a part of a test rose above where it
// started: the kernel's high-water mark, set back at the start.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>

/// A field of /proc/self/status, in bytes ("VmRSS:", "VmHWM:").
inline long statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong() *
                   1024;
        }
    }
    return 0;
}

/// The largest resident memory of a part of the run above the resident
/// memory at its start: the kernel's high-water mark, set back at the start.
class PeakGrowth
{
  public:
    PeakGrowth()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        markSetBack_ = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
        refs.close();
        start_ = statusBytes("VmRSS:");
    }
    bool measured() const { return markSetBack_; }
    long bytes() const { return statusBytes("VmHWM:") - start_; }

  private:
    bool markSetBack_ = false;
    long start_ = 0;
};

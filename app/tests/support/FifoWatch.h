#pragma once

// A FIFO that tells whether anything opened it for reading while the object
// lived. A reader's open waits for a writer: a thread of the watch keeps
// trying to open the write end without waiting, which succeeds only while a
// reader waits, notes it and closes again at once, so the reader sees an
// empty file instead of blocking the test for good.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

class FifoWatch
{
  public:
    /// Makes the FIFO at `path`.
    explicit FifoWatch(QString path) : path_(std::move(path))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        watcher_ = std::thread([this] { watch(); });
    }
    ~FifoWatch()
    {
        done_ = true;
        watcher_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    const QString& path() const { return path_; }
    /// True once a reader opened the FIFO.
    bool opened() const { return opened_; }

  private:
    void watch()
    {
        const QByteArray name = QFile::encodeName(path_);
        while (!done_) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QString path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

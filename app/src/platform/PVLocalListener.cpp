/*
 * Listens on a Unix stream socket and hands each accepted connection out as a QLocalSocket. The
 * path is registered with PVAbruptExitFiles before bind and identified by device and inode
 * afterwards, so an abrupt exit removes only this socket. A socket notifier calls takeConnections,
 * which accepts in bounded batches and caps the connections open at once. When descriptors run
 * out, it refuses a connection on a reserve descriptor. When nothing works, it stops watching for
 * a moment, and a single-shot timer turns the notifier back on.
 */
#include "platform/PVLocalListener.h"

#include "platform/PVAbruptExitFiles.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// Connections taken in one wake-up: a flood of them leaves the event loop
// room for the rest of the program between turns.
constexpr int kTakenPerWake = 64;
// Pause when a connection can be neither taken nor refused.
constexpr int kPauseMs = 100;

// Fills `error` when one is given and returns false, so each failure path ends in one return.
bool failed(QString* error, const QString& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// A descriptor held only so that closing it frees room for one accept; -1 when it cannot be
// opened.
int openReserve()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

PVLocalListener::PVLocalListener(QObject* parent) : QObject(parent)
{
}

PVLocalListener::~PVLocalListener()
{
    close();
}

bool PVLocalListener::listen(const QString& path, QString* error)
{
    // Closing first means a second listen drops the socket of the first.
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero that the zeroed address supplies, so a name of
    // exactly sizeof sun_path bytes is refused.
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path) {
        return failed(error, QStringLiteral("the socket path %1 is empty or too long").arg(path));
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return failed(error, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Nobody can connect before listen: the mode is set in between.
    struct stat made = {};
    // The socket goes also when the program leaves without closing it.
    const std::string registered = name.toStdString();
    // False when the path is registered already; the lambda below then leaves that registration
    // alone on failure.
    const bool newlyRegistered = PVAbruptExitFiles::add(registered);
    const auto forget = [&registered, newlyRegistered] {
        if (newlyRegistered) {
            PVAbruptExitFiles::remove(registered);
        }
    };
    // bind fails on an existing path, so a socket already there is never replaced.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        forget();
        return failed(error, why);
    }
    // The file was bound by this call, so a failure here unlinks it.
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::stat(name.constData(), &made) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(name.constData());
        forget();
        return failed(error, why);
    }
    PVAbruptExitFiles::identify(registered, made.st_dev, made.st_ino);
    fd_ = fd;
    path_ = path;
    device_ = made.st_dev;
    inode_ = made.st_ino;
    // May be -1; refuseOne then reopens it and reports NoReserve.
    reserve_ = openReserve();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PVLocalListener::takeConnections);
    resume_ = new QTimer(this);
    resume_->setSingleShot(true);
    // Ends a pause; close deletes the notifier and the timer together, and the check covers a null
    // notifier.
    connect(resume_, &QTimer::timeout, this, [this] {
        if (notifier_ != nullptr) {
            notifier_->setEnabled(true);
        }
    });
    return true;
}

void PVLocalListener::close()
{
    // A no-op when not listening, so the destructor and listen may always call it.
    if (fd_ < 0) {
        return;
    }
    delete notifier_;
    notifier_ = nullptr;
    delete resume_;
    resume_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    if (reserve_ >= 0) {
        ::close(reserve_);
        reserve_ = -1;
    }
    // Another program may have taken the path meanwhile: its socket stays.
    const QByteArray name = QFile::encodeName(path_);
    struct stat now = {};
    if (::lstat(name.constData(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
        ::unlink(name.constData());
    }
    // The registration goes even when the file at the path is no longer ours.
    PVAbruptExitFiles::remove(name.toStdString());
}

void PVLocalListener::takeConnections()
{
    // Also stops when a receiver of newConnection closed the listener.
    for (int taken = 0; taken < kTakenPerWake && fd_ >= 0; ++taken) {
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            switch (errno) {
            // Transient, or the connection ended before being taken: try the next one, which
            // counts toward the batch.
            case EINTR:
            case ECONNABORTED:
            case EPROTO:
                continue;
            case EMFILE:
            case ENFILE:
                // Out of descriptors, accept fails whether a connection
                // waits or not: only refusing one tells.
                switch (refuseOne()) {
                case Refusal::Refused:
                    continue;
                case Refusal::NoneWaiting:
                    return;
                case Refusal::NoReserve:
                    pause();
                    return;
                }
                return;
            // Nothing more waits; the notifier wakes the loop when something does.
            case EAGAIN:
                return;
            // Any other failure pauses for kPauseMs rather than waking again at once.
            default:
                pause();
                return;
            }
        }
        // At the cap, the oldest unkept connection is aborted to make room; if every open one is
        // kept, the new one is closed.
        if (openConnections_ >= mostConnections_ && !freeASlot()) {
            ::close(connection);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(connection, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(connection);
            delete socket;
            continue;
        }
        // Counted until its descriptor is closed: at the end of the
        // connection, or with the socket.
        ++openConnections_;
        // Shared by both lambdas, so disconnected followed by destroyed lowers the count once, not
        // twice.
        const auto counted = std::make_shared<bool>(true);
        const auto release = [this, counted] {
            if (std::exchange(*counted, false)) {
                --openConnections_;
                // Prunes deleted and no-longer-connected sockets from the unkept queue.
                std::erase_if(waiting_, [](const QPointer<QLocalSocket>& open) {
                    return open == nullptr || open->state() != QLocalSocket::ConnectedState;
                });
            }
        };
        connect(socket, &QLocalSocket::disconnected, this, release);
        connect(socket, &QObject::destroyed, this, release);
        waiting_.emplace_back(socket);
        emit newConnection(socket);
    }
}

// The listening socket is non-blocking, so this accept returns at once when nothing waits.
PVLocalListener::Refusal PVLocalListener::refuseOne()
{
    if (reserve_ < 0) {
        reserve_ = openReserve();
        return Refusal::NoReserve;
    }
    ::close(reserve_);
    reserve_ = -1;
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Saved before close and open can change errno.
    const int why = errno;
    if (connection >= 0) {
        ::close(connection);
    }
    reserve_ = openReserve();
    if (connection >= 0) {
        return Refusal::Refused;
    }
    return why == EAGAIN || why == EWOULDBLOCK ? Refusal::NoneWaiting : Refusal::NoReserve;
}

// Removed from the queue, so freeASlot never aborts it; it stays counted until it ends.
void PVLocalListener::keepSlot(QLocalSocket* socket)
{
    std::erase(waiting_, socket);
}

bool PVLocalListener::freeASlot()
{
    // Ending a connection releases its slot at once (its disconnected signal).
    while (openConnections_ >= mostConnections_ && !waiting_.empty()) {
        // Example: with the cap at 16, 16 open and 3 unkept, aborting the oldest drops the count
        // to 15 and the loop ends with true.
        const QPointer<QLocalSocket> oldest = waiting_.front();
        waiting_.pop_front();
        if (oldest != nullptr) {
            oldest->abort();
        }
    }
    return openConnections_ < mostConnections_;
}

// Only while listening, when both objects exist.
void PVLocalListener::pause()
{
    if (notifier_ != nullptr && resume_ != nullptr) {
        notifier_->setEnabled(false);
        resume_->start(kPauseMs);
    }
}

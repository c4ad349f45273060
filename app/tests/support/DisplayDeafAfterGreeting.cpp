#include "support/DisplayDeafAfterGreeting.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Display numbers clear of the machine's own displays and of the relays'.
constexpr int kFirstGreetingNumber = 1000;
constexpr int kLastGreetingNumber = 1999;

bool readExactly(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool sendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

size_t padded(size_t size)
{
    return (size + 3) / 4 * 4;
}

/// A 16-bit field of the connection's byte order ('l' little, 'B' big).
size_t field16(const uint8_t* at, bool little)
{
    return little ? at[0] | at[1] << 8 : at[0] << 8 | at[1];
}

sockaddr_un addressOf(const std::string& path, bool abstract, socklen_t* length)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    *length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return address;
}

} // namespace

DisplayDeafAfterGreeting::DisplayDeafAfterGreeting(const QString& serverName)
    : serverSocket_("/tmp/.X11-unix/X" + serverName.mid(1).toStdString())
{
    for (int number = kFirstGreetingNumber; number <= kLastGreetingNumber && name_.isEmpty(); ++number) {
        // The X servers' lock file keeps a server from taking the number.
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const int lockFd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lockFd < 0) {
            continue;
        }
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
        const bool locked = ::write(lockFd, pid, static_cast<size_t>(length)) == length;
        ::close(lockFd);
        // Clients on Linux look for a display's abstract socket first.
        socklen_t addressLength = 0;
        const sockaddr_un address =
            addressOf("/tmp/.X11-unix/X" + std::to_string(number), true, &addressLength);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (locked && fd >= 0 &&
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) == 0 &&
            ::listen(fd, 16) == 0) {
            listener_ = fd;
            lockFile_ = lock;
            name_ = QStringLiteral(":%1").arg(number);
            break;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(lock.c_str());
    }
    if (listener_ >= 0) {
        thread_ = std::thread([this] { serve(); });
    }
}

DisplayDeafAfterGreeting::~DisplayDeafAfterGreeting()
{
    if (listener_ < 0) {
        return;
    }
    // Wakes the thread's accept.
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    for (int client : kept_) {
        ::close(client);
    }
    ::close(listener_);
    ::unlink(lockFile_.c_str());
}

void DisplayDeafAfterGreeting::serve()
{
    for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        greet(client);
        kept_.push_back(client);
    }
}

void DisplayDeafAfterGreeting::greet(int client)
{
    // The client's setup request: a 12-byte head with the lengths of the
    // authorisation's name and data that follow, each padded to 4 bytes.
    std::vector<uint8_t> request(12);
    if (!readExactly(client, request.data(), request.size())) {
        return;
    }
    const bool little = request[0] == 'l';
    request.resize(12 + padded(field16(&request[6], little)) + padded(field16(&request[8], little)));
    if (!readExactly(client, request.data() + 12, request.size() - 12)) {
        return;
    }
    socklen_t addressLength = 0;
    const sockaddr_un address = addressOf(serverSocket_, false, &addressLength);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) {
        return;
    }
    // The server's greeting: an 8-byte head with the length of the rest in
    // 4-byte units.
    std::vector<uint8_t> greeting(8);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), addressLength) == 0 &&
        sendAll(server, request.data(), request.size()) &&
        readExactly(server, greeting.data(), greeting.size())) {
        greeting.resize(8 + 4 * field16(&greeting[6], little));
        if (readExactly(server, greeting.data() + 8, greeting.size() - 8)) {
            // Nothing the client sends from now on is read: its next write
            // meets a closed peer, whenever it comes.
            ::shutdown(client, SHUT_RD);
            sendAll(client, greeting.data(), greeting.size());
            ++greeted_;
        }
    }
    ::close(server);
}

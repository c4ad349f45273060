#pragma once

// An X display that stops listening once it has greeted a client: each
// connection gets the real server's greeting and from then on is not read,
// so the client's next request meets a peer that has shut its reading
// (EPIPE, and SIGPIPE unless the client ignores it), as when a server goes
// between a client's reading and its writing. The connections stay open:
// nothing but the request tells the client. Clients reach it by its display
// name, on the local socket of a display number it reserves with the lock
// file X servers use; it works on a thread of its own.

#include <QString>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class DisplayDeafAfterGreeting
{
  public:
    /// Greets with the greeting of the local X server of display
    /// `serverName` (":<number>").
    explicit DisplayDeafAfterGreeting(const QString& serverName);
    ~DisplayDeafAfterGreeting();
    DisplayDeafAfterGreeting(const DisplayDeafAfterGreeting&) = delete;
    DisplayDeafAfterGreeting& operator=(const DisplayDeafAfterGreeting&) = delete;

    /// The display name, ":<number>"; empty when no number was free.
    const QString& name() const { return name_; }
    /// The clients greeted so far.
    int greeted() const { return greeted_; }

  private:
    void serve();
    void greet(int client);

    std::string serverSocket_;
    std::string lockFile_;
    QString name_;
    int listener_ = -1;
    std::atomic<int> greeted_{0};
    std::thread thread_;
    std::vector<int> kept_;
};

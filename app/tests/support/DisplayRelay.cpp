/*
 * Accepts X clients on a loopback TCP port and pipes each one, in both directions, to the Unix
 * socket of a local X server. The constructor picks the port and hands every new connection to
 * relay, which pairs it with its own local socket and records both in ends_. dropAll aborts every
 * recorded pair and stops listening, either when the test calls it or when the connection counter
 * reaches dropAt_.
 */
#include "support/DisplayRelay.h"

#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// X clients reach display n over TCP at port 6000 + n; numbers from 100 up
// stay clear of the local displays of the machine.
constexpr int kBasePort = 6000;
constexpr int kFirstNumber = 100;
constexpr int kLastNumber = 999;

} // namespace

DisplayRelay::DisplayRelay(const QString& serverName, QObject* parent)
    : QObject(parent), serverSocket_(QStringLiteral("/tmp/.X11-unix/X") + serverName.mid(1)),
      listener_(new QTcpServer(this))
{
    // The first free port wins; if all 900 numbers fail, name_ stays empty and nothing listens.
    for (int number = kFirstNumber; number <= kLastNumber; ++number) {
        if (listener_->listen(QHostAddress::LocalHost, static_cast<quint16>(kBasePort + number))) {
            name_ = QStringLiteral("127.0.0.1:%1").arg(number);
            break;
        }
    }
    connect(listener_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = listener_->nextPendingConnection()) {
            // The counter reaches 1 on the first connection, so dropAt_ left at 0 never matches.
            if (++connections_ == dropAt_) {
                client->abort();
                client->deleteLater();
                dropAll();
                return;
            }
            relay(client);
        }
    });
}

DisplayRelay::~DisplayRelay()
{
    dropAll();
}

void DisplayRelay::relay(QTcpSocket* client)
{
    auto* server = new QLocalSocket(this);
    // Both sockets are children of the relay, so any still alive go with it.
    client->setParent(this);
    ends_.append(client);
    ends_.append(server);
    // What the client sends before the server's end is connected waits in
    // the client's buffer and goes on once it is.
    const auto forward = [client, server] {
        if (server->state() == QLocalSocket::ConnectedState) {
            server->write(client->readAll());
        }
    };
    connect(client, &QTcpSocket::readyRead, server, forward);
    connect(server, &QLocalSocket::connected, client, forward);
    connect(server, &QLocalSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    connect(client, &QTcpSocket::disconnected, server, &QLocalSocket::abort);
    connect(server, &QLocalSocket::disconnected, client, &QTcpSocket::abort);
    server->connectToServer(serverSocket_);
}

void DisplayRelay::dropAll()
{
    listener_->close();
    for (const QPointer<QIODevice>& end : std::as_const(ends_)) {
        if (auto* tcp = qobject_cast<QTcpSocket*>(end.data())) {
            tcp->abort();
        } else if (auto* local = qobject_cast<QLocalSocket*>(end.data())) {
            local->abort();
        }
    }
    ends_.clear();
}

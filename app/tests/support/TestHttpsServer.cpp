/*
 * Serves scripted HTTPS answers on the loopback address for network tests. Each accepted
 * connection gathers bytes until its request head ends, records the requested path and hands the
 * socket to serve(). serve() picks the reply by that path and then writes it whole, resets,
 * stalls, trickles or streams a generated body. A lifetime timer started by listen() and the
 * destructor both end everything through shutDown().
 */
#include "support/TestHttpsServer.h"
#include "support/buildPaths.h"

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

QByteArray readCertificateFile(const char* name)
{
    // A missing certificate ends the whole test process through qFatal.
    QFile file(QString::fromUtf8(kTestCertDir) + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read the test certificate %s", name);
    }
    return file.readAll();
}

QByteArray reasonPhrase(int status)
{
    // Any other status gets the generic phrase, e.g. 403 gives "HTTP/1.1 403 Status".
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

TestHttpsServer::TestHttpsServer(Identity identity, int maxConnections, int lifetimeMs)
    : server_(new QSslServer(this)), maxConnections_(maxConnections), lifetimeMs_(lifetimeMs)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readCertificateFile(
        identity == Identity::Loopback ? "loopbackServer.pem" : "otherHostServer.pem")));
    configuration.setPrivateKey(QSslKey(readCertificateFile("serverKey.pem"), QSsl::Rsa));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    server_->setSslConfiguration(configuration);
    // A client that stalls in the handshake is dropped after five seconds.
    server_->setHandshakeTimeout(5'000);
    connect(server_, &QSslServer::pendingConnectionAvailable, this, &TestHttpsServer::accept);
}

TestHttpsServer::~TestHttpsServer()
{
    shutDown();
}

bool TestHttpsServer::listen()
{
    // Port 0 lets the system choose a free port, which port() reads back.
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    // The lifetime counts from a successful listen, so a server that never listens sets no timer.
    QTimer::singleShot(lifetimeMs_, this, &TestHttpsServer::shutDown);
    return true;
}

quint16 TestHttpsServer::port() const
{
    return server_->serverPort();
}

QString TestHttpsServer::baseAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void TestHttpsServer::setReply(const QString& path, Reply reply)
{
    replies_[path] = std::move(reply);
}

QSslCertificate TestHttpsServer::testAuthority()
{
    return QSslCertificate(readCertificateFile("testCA.pem"));
}

QSslConfiguration TestHttpsServer::trustingConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(testAuthority());
    return configuration;
}

void TestHttpsServer::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Connections beyond the limit are aborted and never counted, and the loop still drains
        // the whole pending queue.
        if (connectionCount_ >= maxConnections_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connectionCount_;
        sockets_.append(socket);
        // The buffer is freed when its socket is destroyed.
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, [request] { delete request; });
        const auto readRequest = [this, socket, request] {
            request->append(socket->readAll());
            if (request->contains("\r\n\r\n")) {
                // The path is the second space-separated word of the first line, e.g. "GET /a%20b
                // HTTP/1.1" gives "/a%20b". A one-word line records an empty path. Clearing lets a
                // later request on the same connection start afresh.
                const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
                request->clear();
                requestedPaths_.append(requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString());
                serve(socket);
            }
        };
        connect(socket, &QTcpSocket::readyRead, this, readRequest);
        // A socket closed by the peer deletes itself, which turns its entry in sockets_ null.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The request may have arrived with the end of the handshake, before
        // anyone listened for it.
        if (socket->bytesAvailable() > 0) {
            readRequest();
        }
    }
}

void TestHttpsServer::serve(QTcpSocket* socket)
{
    // The path appended just before this call selects the reply. Unknown paths get a 404 with body
    // "no such file".
    const auto found = replies_.find(requestedPaths_.last());
    const Reply reply = found != replies_.end() ? found->second : Reply::withStatus(404, "no such file");
    if (reply.reset) {
        socket->abort();
        return;
    }
    const QByteArray reason = reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason + "\r\n";
    // A whole or stalling body announces its full size, even when a stalling reply sends less. A
    // generated body announces its size only when announced is set. An unannounced generated body
    // and a trickle send no length, so only a closed connection can end them.
    if (reply.generatedBytes >= 0) {
        if (reply.announced) {
            head += "Content-Length: " + QByteArray::number(reply.generatedBytes) + "\r\n";
        }
    } else if (reply.trickleMs <= 0) {
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    if (reply.generatedBytes >= 0) {
        socket->write(head);
        generate(socket, reply.generatedBytes);
        return;
    }
    if (reply.trickleMs > 0) {
        socket->write(head);
        trickle(socket, reply.trickleMs);
        return;
    }
    if (reply.stallAfter >= 0) {
        // The part of the body goes a moment after the headers: sent in one
        // burst with them and followed by silence, it often stays unread in
        // Qt's client (the headers reach the reply, the bytes never do). Its
        // last byte goes well after the rest: Qt reports a download's
        // progress at most every few milliseconds and drops the reports in
        // between, so bytes that arrive together and then nothing more could
        // end with a report short of the part, however loaded the machine.
        socket->write(head);
        const QByteArray part = reply.body.left(reply.stallAfter);
        // These timers are children of the socket, so they die with it. For stallAfter 5, four
        // bytes go at 20 ms and the fifth at 1020 ms. For 0, nothing follows the head.
        QTimer::singleShot(kStallPartDelayMs, socket,
                           [socket, first = part.left(part.size() - 1)] { socket->write(first); });
        if (!part.isEmpty()) {
            QTimer::singleShot(kStallPartDelayMs + kStallLastByteDelayMs, socket,
                               [socket, last = part.right(1)] { socket->write(last); });
        }
        return;
    }
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}

void TestHttpsServer::generate(QTcpSocket* socket, qint64 bytes)
{
    static constexpr qint64 kChunk = 64 * 1024;
    auto* ssl = qobject_cast<QSslSocket*>(socket);
    auto left = std::make_shared<qint64>(bytes);
    const auto more = [ssl, left] {
        // A few chunks in flight at most, plain or encrypted: the rest is
        // made when they went.
        while (*left > 0 && ssl->bytesToWrite() + ssl->encryptedBytesToWrite() < 4 * kChunk) {
            // Writing stops once 256 KiB wait, so a 200 KiB body goes as 64, 64, 64 and 8 KiB in
            // one run.
            const qint64 size = std::min(*left, kChunk);
            ssl->write(QByteArray(static_cast<qsizetype>(size), 'v'));
            *left -= size;
        }
        // Setting -1 after closing makes later encryptedBytesWritten signals do nothing. A body of
        // 0 bytes closes right after the head.
        if (*left == 0) {
            *left = -1;
            ssl->disconnectFromHost();
        }
    };
    connect(ssl, &QSslSocket::encryptedBytesWritten, ssl, more);
    more();
}

void TestHttpsServer::trickle(QTcpSocket* socket, int intervalMs)
{
    // The timer is the socket's child and stops when the socket is deleted. Nothing here closes
    // the connection.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->write("v"); });
    timer->start(intervalMs);
}

void TestHttpsServer::shutDown()
{
    server_->close();
    // Sockets already deleted read as null through QPointer and are skipped.
    for (const QPointer<QTcpSocket>& socket : sockets_) {
        if (socket != nullptr) {
            socket->abort();
        }
    }
    // Because the list is emptied, a second call finds nothing left to abort.
    sockets_.clear();
}

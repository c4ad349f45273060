#pragma once

// A remote X display as a program reaches it over the network, reduced to a
// relay on this machine: TCP connections on the loopback interface, each
// carried on to a local X server's socket, until the relay drops them all as
// a broken network or a closed tunnel does. The relay works while the
// test's event loop turns.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;
class QTcpServer;
class QTcpSocket;

class DisplayRelay : public QObject
{
    Q_OBJECT

  public:
    /// Relays to the local X server of display `serverName` (":<number>").
    explicit DisplayRelay(const QString& serverName, QObject* parent = nullptr);
    ~DisplayRelay() override;

    /// The display name that reaches the server through the relay,
    /// "127.0.0.1:<number>"; empty when no port was free.
    const QString& name() const { return name_; }

    /// Ends every relayed connection at once; later ones are refused.
    void dropAll();

    /// Drops all, the new one with them, as the `number`th connection comes
    /// (counting from 1): the display goes just as a client connects.
    void dropAllAtConnection(int number) { dropAt_ = number; }
    /// The connections that came so far.
    int connections() const { return connections_; }

  private:
    void relay(QTcpSocket* client);

    QString serverSocket_;
    QString name_;
    QTcpServer* listener_;
    QList<QPointer<QIODevice>> ends_;
    int dropAt_ = 0;
    int connections_ = 0;
};

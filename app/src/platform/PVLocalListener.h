#pragma once

// A listening local socket that keeps listening whatever its callers do.
// QLocalServer closes and removes its socket when taking a connection
// fails, as it does once the process has used up its descriptors: from then
// on no one could reach the program. Here a connection that cannot be taken
// for want of a descriptor is taken on one kept in reserve and closed at
// once, the connections open at a time are bounded, and the socket stays.
//
// Callers that connect and say nothing must not lock the others out: when
// every slot is taken, a new connection takes the slot of the one that has
// waited longest without being kept (see keepSlot), and is closed only when
// every open connection is kept.

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

class PVLocalListener : public QObject
{
    Q_OBJECT

  public:
    /// Connections open at once by default.
    static constexpr int kDefaultMostConnections = 16;

    explicit PVLocalListener(QObject* parent = nullptr);
    ~PVLocalListener() override;
    PVLocalListener(const PVLocalListener&) = delete;
    PVLocalListener& operator=(const PVLocalListener&) = delete;

    /// Listens at `path`, which must be free, on a socket only this user may
    /// connect to. False with the reason in `error`.
    bool listen(const QString& path, QString* error = nullptr);
    /// Stops listening and removes the socket, if it is still the one this
    /// listener made. The connections handed out stay.
    void close();
    bool isListening() const { return fd_ >= 0; }

    /// Connections handed out and not yet ended at most.
    void setMostConnections(int most) { mostConnections_ = most; }
    int openConnections() const { return openConnections_; }

    /// The receiver is serving `socket` (its request came): it keeps its
    /// slot instead of giving it up to a newer connection.
    void keepSlot(QLocalSocket* socket);

  signals:
    /// A connection taken, owned by the listener until the receiver deletes
    /// it (it is deleted with the listener otherwise).
    void newConnection(QLocalSocket* socket);

  private:
    enum class Refusal
    {
        Refused,
        NoneWaiting,
        NoReserve,
    };

    void takeConnections();
    /// Takes one waiting connection on the reserve descriptor and closes it.
    /// NoReserve when there is no reserve, or the connection could not be
    /// taken on it either.
    Refusal refuseOne();
    /// Stops watching for a while, when connections can be neither taken nor
    /// refused, instead of waking at once again.
    void pause();
    /// Ends the connection that has waited longest without being kept;
    /// false when every open connection is kept.
    bool freeASlot();

    int fd_ = -1;
    int reserve_ = -1;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* resume_ = nullptr;
    int mostConnections_ = kDefaultMostConnections;
    int openConnections_ = 0;
    /// The open connections not kept, oldest first.
    std::deque<QPointer<QLocalSocket>> waiting_;
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// One HTTP/1.1 exchange at a time on a connection of its own (TLS for https, with the system's
// trust), kept alive between exchanges. The speed test moves its bulk bytes through it: the
// body is counted as it arrives and dropped, and an upload goes out in one write, so neither
// passes through an intermediate buffer or a second thread. On plain TCP the body is received
// from the descriptor straight into one reused buffer, as the copy through the socket's own
// buffer was a large part of a fast download's cost.
class SpeedTestConnection final : public QObject
{
    Q_OBJECT

public:
    // BYTES of the body of a 200 answer arrived (other answers' bodies are read, not counted).
    using BodyHandler = std::function<void(qint64 bytes)>;
    // The exchange ended: the HTTP status, or 0 with ERROR when there was no complete answer.
    using Completion = std::function<void(int status, const QString &error)>;

    static constexpr int kTimeoutMs = 60000;

    explicit SpeedTestConnection(QObject *parent = nullptr);
    ~SpeedTestConnection() override;

    void get(const QUrl &url, BodyHandler onBody, Completion done);
    void post(const QUrl &url, const QByteArray &payload, Completion done);
    // Ends the exchange and the connection; no completion follows. May be called from the
    // body handler.
    void abort();

private:
    void send(const QUrl &url, const QByteArray &head, const QByteArray &payload,
              BodyHandler onBody, Completion done);
    void readAvailable();
    [[nodiscard]] qint64 readSize() const;
    // Feeds received bytes through head, framing and body; false once the exchange has ended.
    bool consume(const char *data, qint64 size);
    bool parseHead(const QByteArray &head);
    // Hands BYTES to the body handler; false when the handler ended the exchange.
    bool count(qint64 bytes);
    void finish(int status, const QString &error);
    void closeSocket();

    QPointer<QTcpSocket> m_socket;
    QString m_host;
    int m_port = 0;
    bool m_tls = false;
    QByteArray m_pendingWrite;
    QUrl m_url;
    QByteArray m_request; // head and payload, to send again on a fresh connection
    bool m_reused = false;
    QByteArray m_head;
    QByteArray m_scratch;
    BodyHandler m_onBody;
    bool m_counting = false; // inside m_onBody
    Completion m_done;
    QTimer m_timeout;
    int m_status = 0;
    bool m_headDone = false;
    bool m_chunked = false;
    bool m_closeAfter = false;
    qint64 m_remaining = -1; // body bytes still to come; -1: until the connection closes
    QByteArray m_chunkLine;
    qint64 m_chunkLeft = 0; // of the current chunk, then its CRLF
    int m_chunkState = 0; // 0 size line, 1 data, 2 data's CRLF, 3 trailer
};

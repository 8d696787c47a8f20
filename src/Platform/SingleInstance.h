#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps one Brindlex process per user. The first process listens on a local socket in a private
// folder; a later `brindlex ARG...` hands its arguments (links as given, files as absolute paths)
// to it and exits. Only processes of the same user can reach the socket: the folder is 0700, the
// socket is user-only, and every accepted connection's peer uid is checked.
//
// Wire format, both directions bounded: the sender writes one frame
//   "BRX1", u32 payload length, payload = u32 count, then count x (u32 length, UTF-8 bytes)
// (big-endian), and the listener answers with the four bytes "ACK1" once it has read and
// accepted the frame. An empty list asks for a main window.
//
// Owned by the application entry; lives for the whole process.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    // What claim() made of this process.
    enum class Role {
        Primary,   // no instance answered: call listen() once the application object exists
        HandedOff, // a running instance took the arguments; this process should exit
        Standalone // no usable instance and no socket (hung instance, unsafe folder): run alone
    };

    enum class Delivery {
        Delivered,  // the running instance acknowledged the message
        NoInstance, // no socket, or a stale one nobody listens on
        Failed      // timed out, refused, another user's socket, message too large
    };

    static constexpr qsizetype kMaxPayloadBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxArguments = 4096;
    static constexpr int kDefaultTimeoutMs = 5000;

    // SOCKET_PATH empty: defaultSocketPath().
    explicit SingleInstance(QString socketPath = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/com.morvatel.brindlex, else /tmp/com.morvatel.brindlex-<uid>, created
    // 0700 and checked to be a real folder of this user with no group or other access; empty when
    // no such folder can be had.
    [[nodiscard]] static QString runtimeDirectory();
    // runtimeDirectory() + "/instance"; empty when there is no safe folder.
    [[nodiscard]] static QString defaultSocketPath();

    // The links and files of a command line: ARGV without the program name and without options
    // (anything starting with "-"; Qt's own options that take a value also take the next one).
    [[nodiscard]] static QStringList commandLineArguments(int argc, const char *const *argv);

    // The arguments as a running instance should get them: brindlex links and URLs of other
    // schemes as given, file: URLs as their local paths, everything else as a path resolved
    // against WORKING_DIRECTORY. Empty arguments are dropped.
    [[nodiscard]] static QStringList prepareArguments(const QStringList &arguments,
                                                      const QString &workingDirectory);

    // Hands ARGUMENTS to a running instance. Needs no application object or event loop, so a
    // process that only hands over never connects to the display. When no instance answers,
    // returns Primary and keeps a start-up lock until listen(), so that two processes starting
    // together do not both listen. When an instance answers but does not acknowledge within
    // TIMEOUT_MS, this process runs Standalone rather than waiting forever.
    [[nodiscard]] Role claim(const QStringList &arguments, int timeoutMs = kDefaultTimeoutMs);

    // Listens at the socket path, replacing a stale socket left by a killed process; false when
    // another instance answers there or the socket cannot be created. Needs the application
    // object. Releases the start-up lock of claim().
    bool listen();
    // Stops listening and removes the socket; before the application object goes.
    void close();
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] const QString &socketPath() const { return m_socketPath; }
    [[nodiscard]] const QString &errorString() const { return m_errorString; }

    // Sends one message to the instance listening at SOCKET_PATH and waits for its
    // acknowledgement. Blocking, without an event loop, so it works before the application
    // object exists. ERROR receives a readable reason for NoInstance and Failed.
    [[nodiscard]] static Delivery send(const QString &socketPath, const QStringList &arguments,
                                       int timeoutMs = kDefaultTimeoutMs,
                                       QString *error = nullptr);

    // The frame for ARGUMENTS; nullopt when it would break the limits above.
    [[nodiscard]] static std::optional<QByteArray> encodeMessage(const QStringList &arguments);
    [[nodiscard]] static QByteArray acknowledgement();

    // Reads one frame from bytes that arrive in pieces. Stops at the first fault (wrong magic,
    // a length over the limits, bytes that are not UTF-8, bytes after the frame).
    class MessageReader final
    {
    public:
        enum class State { NeedMore, Complete, Invalid };

        State feed(QByteArrayView bytes);
        [[nodiscard]] State state() const { return m_state; }
        [[nodiscard]] const QStringList &arguments() const { return m_arguments; }
        [[nodiscard]] const QString &error() const { return m_error; }

    private:
        State fail(const QString &error);
        State parsePayload();

        QByteArray m_buffer;
        State m_state = State::NeedMore;
        QStringList m_arguments;
        QString m_error;
    };

Q_SIGNALS:
    // A later process handed over ARGUMENTS (prepared as by prepareArguments); an empty list
    // asks for a main window to be shown.
    void messageReceived(const QStringList &arguments);

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);

    QString m_socketPath;
    QString m_errorString;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLockFile> m_startLock;
    int m_openConnections = 0;
};

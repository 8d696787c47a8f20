#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (logout, shutdown), SIGINT and SIGHUP turned into a signal on the main thread, so the
// application can write what is pending and quit cleanly instead of dying mid-draft. The
// handler only writes the signal's number to a pipe; everything else runs in the event loop.
// One instance per process, made on the main thread; a second signal while the first is being
// handled ends the process the default way.
class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers; false when the pipe or a handler could not be set up.
    bool install();
    // Installs the handlers and quits the application's event loop on the first signal, after
    // the aboutToQuit handlers (drafts, preferences) have run.
    static TerminationSignals *quitApplicationOnTermination();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

#pragma once

#include "Modules/Network/PortScanner/PortScannerTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <optional>

// Turns the bytes nmap writes to its terminal into whole lines of text: UTF-8 is decoded
// incrementally (a character cut between two reads is kept whole), and a line is handed on
// only once its line break has arrived.
class NmapOutputReader
{
public:
    // The complete lines that BYTES finish, with their line breaks; empty when none is complete.
    [[nodiscard]] QString feed(QByteArrayView bytes);
    // What is left after the last line break once nmap has ended.
    [[nodiscard]] QString finish();
    void reset();

private:
    QStringDecoder m_decoder {QStringDecoder::Utf8};
    QString m_pending;
};

// Reads nmap's -v output: the lines saying root is needed, the periodic timing lines, the
// "Discovered open port" announcements and the rows of the port table. The port list (one
// entry per port, in ascending order) and the root flag last until reset().
class NmapOutputParser
{
public:
    // Parses TEXT, the lines of one read. The report for them, or nothing when one of them said
    // that root is needed.
    [[nodiscard]] std::optional<ScanProgress> parse(QStringView text);
    void reset();

    [[nodiscard]] const QList<ScanResult> &results() const { return m_results; }
    [[nodiscard]] bool didEncounterRootError() const { return m_rootError; }
    // The last line nmap gave as its reason for giving up ("QUITTING!", "Failed to ..."), for
    // a failed scan's message.
    [[nodiscard]] const QString &lastErrorLine() const { return m_lastError; }
    // nmap said it scanned no host (every target failed to resolve, or none was valid).
    [[nodiscard]] bool scannedNoTarget() const { return m_noTarget; }

private:
    void addOrUpdate(qint64 port, const QString &state, const QString &service,
                     const QString &version, bool updateExisting);

    QList<ScanResult> m_results;
    bool m_rootError = false;
    QString m_lastError;
    bool m_noTarget = false;
};

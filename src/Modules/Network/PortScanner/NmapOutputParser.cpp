#include "Modules/Network/PortScanner/NmapOutputParser.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x85 || u == 0x2028
           || u == 0x2029;
}

const QRegularExpression &timingPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?:(SYN Stealth Scan|Connect Scan|Service [Ss]can|NSE) Timing): About ([0-9.]+)[^\\(]*"
        "\\(([^)]+) remaining\\)"));
    return pattern;
}

const QRegularExpression &discoveredPattern()
{
    static const QRegularExpression pattern(QStringLiteral("Discovered open port (\\d+)/tcp on"));
    return pattern;
}

const QRegularExpression &tableRowPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+)/tcp\\s+(\\S+)\\s+(\\S+)(?:\\s+(.*))?"));
    return pattern;
}

bool mentionsRoot(QStringView line)
{
    return line.contains(u"requires root") || line.contains(u"root privileges")
           || line.contains(u"no password was provided");
}

bool isErrorLine(QStringView line)
{
    return line.startsWith(u"QUITTING!") || line.startsWith(u"Failed to resolve")
           || line.startsWith(u"Error") || line.contains(u"must be between")
           || line.startsWith(u"Failed to open");
}

} // namespace

QString NmapOutputReader::feed(QByteArrayView bytes)
{
    m_pending += m_decoder.decode(bytes);
    qsizetype end = m_pending.size();
    while (end > 0 && !isLineBreak(m_pending.at(end - 1)))
        --end;
    if (end == 0)
        return {};
    QString lines = m_pending.left(end);
    m_pending.remove(0, end);
    return lines;
}

QString NmapOutputReader::finish()
{
    QString rest = std::exchange(m_pending, QString());
    rest += m_decoder.decode(QByteArrayView());
    return rest;
}

void NmapOutputReader::reset()
{
    m_decoder.resetState();
    m_pending.clear();
}

void NmapOutputParser::reset()
{
    m_results.clear();
    m_rootError = false;
    m_lastError.clear();
    m_noTarget = false;
}

void NmapOutputParser::addOrUpdate(qint64 port, const QString &state, const QString &service,
                                   const QString &version, bool updateExisting)
{
    for (ScanResult &result : m_results) {
        if (result.port != port)
            continue;
        if (updateExisting) {
            result.state = state;
            result.service = service;
            result.version = version;
        }
        return;
    }
    // The list is kept sorted, so the new entry goes after every port not above it.
    const auto at = std::upper_bound(m_results.begin(), m_results.end(), port,
                                     [](qint64 value, const ScanResult &r) { return value < r.port; });
    m_results.insert(at, ScanResult {port, state, service, version});
}

std::optional<ScanProgress> NmapOutputParser::parse(QStringView text)
{
    double percent = 0.0;
    std::optional<ScanPhase> phase;
    std::optional<QString> message;

    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text[end]))
            ++end;
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty())
            continue;

        if (mentionsRoot(line)) {
            m_rootError = true;
            return std::nullopt;
        }
        if (isErrorLine(line))
            m_lastError = line.trimmed().toString();
        else if (line.startsWith(u"WARNING: No targets were specified"))
            m_noTarget = true;

        if (line.contains(u" Timing: About ")) {
            const QRegularExpressionMatch match = timingPattern().match(line);
            if (match.hasMatch()) {
                bool ok = false;
                const double value = match.capturedView(2).toDouble(&ok);
                if (ok) {
                    const QStringView words = match.capturedView(1);
                    const QString remaining = match.captured(3);
                    percent = value / 100.0;
                    if (words.contains(u"SYN")) {
                        phase = ScanPhase::syn;
                        message = QStringLiteral("SYN stealth scan in progress, time remaining ")
                                  + remaining;
                    } else if (words.contains(u"Connect")) {
                        phase = ScanPhase::connect;
                        message = QStringLiteral("Connect scan in progress, time remaining ")
                                  + remaining;
                    } else if (words.contains(u"Service")) {
                        phase = ScanPhase::service;
                        message = QStringLiteral("Service scan in progress, time remaining ")
                                  + remaining;
                    } else {
                        phase = ScanPhase::nse;
                        message = QStringLiteral("NSE in progress, time remaining ") + remaining;
                    }
                }
            }
        }

        if (line.contains(u"Discovered open port ")) {
            const QRegularExpressionMatch match = discoveredPattern().match(line);
            bool ok = false;
            const qint64 port = match.hasMatch() ? match.capturedView(1).toLongLong(&ok) : 0;
            if (ok)
                addOrUpdate(port, QStringLiteral("open"), QStringLiteral("unknown"), QString(),
                            false);
        }

        if (line.front().isDigit() && line.contains(u"/tcp")) {
            const QRegularExpressionMatch match = tableRowPattern().match(line);
            if (match.hasMatch()) {
                bool ok = false;
                qint64 port = match.capturedView(1).toLongLong(&ok);
                if (!ok)
                    port = 0;
                const QString version = match.capturedStart(4) >= 0 ? match.captured(4) : QString();
                addOrUpdate(port, match.captured(2), match.captured(3), version, true);
            }
        }
    }
    return ScanProgress {percent, phase, message, m_results};
}

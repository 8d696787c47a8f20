#include "Modules/Network/Whois/WhoisBulkCheckModel.h"

#include "Modules/Network/Whois/WhoisBulkDomainParser.h"
#include "Platform/AtomicFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kInvalidEntry = QStringLiteral("Enter a valid domain name.");
const QString kInterrupted = QStringLiteral("The previous check was interrupted.");

bool isOpen(WhoisBulkDomainStatus status)
{
    return status == WhoisBulkDomainStatus::pending || status == WhoisBulkDomainStatus::checking;
}

} // namespace

QByteArray WhoisBulkCheckSnapshot::toJSON() const
{
    QJsonArray rows;
    for (const WhoisBulkDomainResult &r : results) {
        QJsonObject row {{QStringLiteral("domain"), r.domain},
                         {QStringLiteral("status"), WhoisBulkDomainStatuses::rawValue(r.status)}};
        if (r.details)
            row.insert(QStringLiteral("details"), *r.details);
        rows.append(row);
    }
    QJsonObject root {{QStringLiteral("results"), rows}};
    if (statusMessage)
        root.insert(QStringLiteral("statusMessage"), *statusMessage);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<WhoisBulkCheckSnapshot> WhoisBulkCheckSnapshot::fromJSON(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue rows = root.value(QStringLiteral("results"));
    if (!rows.isArray())
        return std::nullopt;
    WhoisBulkCheckSnapshot snapshot;
    const QJsonValue message = root.value(QStringLiteral("statusMessage"));
    if (message.isString())
        snapshot.statusMessage = message.toString();
    else if (!message.isUndefined() && !message.isNull())
        return std::nullopt;
    for (const QJsonValue &value : rows.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject row = value.toObject();
        const QJsonValue domain = row.value(QStringLiteral("domain"));
        const QJsonValue status = row.value(QStringLiteral("status"));
        const QJsonValue details = row.value(QStringLiteral("details"));
        if (!domain.isString() || !status.isString())
            return std::nullopt;
        const auto parsed = WhoisBulkDomainStatuses::fromRawValue(status.toString());
        if (!parsed)
            return std::nullopt;
        WhoisBulkDomainResult result {domain.toString(), *parsed, std::nullopt};
        if (details.isString())
            result.details = details.toString();
        else if (!details.isUndefined() && !details.isNull())
            return std::nullopt;
        snapshot.results.append(result);
    }
    return snapshot;
}

WhoisBulkCheckModel::WhoisBulkCheckModel(RDAPService::AddressPolicy policy, QObject *parent)
    : QObject(parent), m_checker(policy)
{
}

WhoisBulkCheckModel::~WhoisBulkCheckModel()
{
    cancelRun();
}

int WhoisBulkCheckModel::finishedCount() const
{
    int count = 0;
    for (const WhoisBulkDomainResult &r : m_results)
        count += isOpen(r.status) ? 0 : 1;
    return count;
}

QString WhoisBulkCheckModel::counterText() const
{
    if (m_results.isEmpty())
        return {};
    return QStringLiteral("%1 of %2 checked").arg(finishedCount()).arg(m_results.size());
}

QString WhoisBulkCheckModel::progressMessage(bool wasLimited) const
{
    QString text = QStringLiteral("Checked %1 of %2 domains.").arg(finishedCount()).arg(m_results.size());
    if (wasLimited)
        text += QStringLiteral(" Only the first 100 domains are included.");
    return text;
}

QString WhoisBulkCheckModel::completionMessage(bool wasLimited) const
{
    QString text = QStringLiteral("Check completed. %1 domains checked.").arg(finishedCount());
    if (wasLimited)
        text += QStringLiteral(" Only the first 100 domains were checked.");
    return text;
}

void WhoisBulkCheckModel::cancelRun()
{
    // Deleting the context aborts its requests and ends its whois programs.
    delete m_run.data();
    m_run = nullptr;
    m_inFlight = 0;
}

void WhoisBulkCheckModel::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    Q_EMIT isCheckingChanged(checking);
}

void WhoisBulkCheckModel::start(const QString &input)
{
    cancelRun();
    QList<ParsedWhoisDomain> parsed = WhoisBulkDomainParser::parse(input);
    m_wasLimited = parsed.size() > kMaxDomains;
    if (m_wasLimited)
        parsed.resize(kMaxDomains);
    m_results.clear();
    m_domains.clear();
    for (const ParsedWhoisDomain &entry : parsed) {
        if (entry.isValid) {
            m_results.append({entry.value, WhoisBulkDomainStatus::pending, std::nullopt});
            m_domains.append(entry.value);
        } else {
            m_results.append({entry.value, WhoisBulkDomainStatus::unknown, kInvalidEntry});
        }
    }
    if (m_domains.isEmpty()) {
        m_statusMessage = m_results.isEmpty()
            ? std::nullopt
            : std::optional<QString>(QStringLiteral("No valid domain names to check."));
        setChecking(false);
        Q_EMIT changed();
        return;
    }
    m_statusMessage = progressMessage(m_wasLimited);
    m_run = new QObject(this);
    m_next = 0;
    m_inFlight = 0;
    setChecking(true);
    Q_EMIT changed();

    QPointer<QObject> run = m_run;
    m_checker.loadRDAPDirectory(m_run, [this, run](WhoisRDAPDirectory directory) {
        if (!run || run != m_run)
            return;
        m_directory = std::move(directory);
        const qsizetype first = std::min<qsizetype>(kConcurrentChecks, m_domains.size());
        for (qsizetype i = 0; i < first; ++i)
            startNext();
        Q_EMIT changed();
    });
}

void WhoisBulkCheckModel::startNext()
{
    const QString domain = m_domains[m_next++];
    markChecking(domain);
    ++m_inFlight;
    QPointer<QObject> run = m_run;
    m_checker.check(domain, m_directory, m_run, [this, run](WhoisBulkDomainResult result) {
        if (!run || run != m_run)
            return;
        --m_inFlight;
        update(result);
        m_statusMessage = progressMessage(m_wasLimited);
        if (m_next < m_domains.size())
            startNext();
        if (m_inFlight == 0) {
            // The run's context goes later: this answer comes from inside one of its children.
            m_run->deleteLater();
            m_run = nullptr;
            m_statusMessage = completionMessage(m_wasLimited);
            setChecking(false);
        }
        Q_EMIT changed();
    });
}

void WhoisBulkCheckModel::stop()
{
    if (!m_isChecking)
        return;
    const int finished = finishedCount();
    cancelRun();
    for (WhoisBulkDomainResult &r : m_results)
        if (isOpen(r.status))
            r = {r.domain, WhoisBulkDomainStatus::unknown, WhoisBulkDomainChecker::kStopped};
    m_statusMessage = QStringLiteral("Stopped after checking %1 of %2 domains.")
                          .arg(finished)
                          .arg(m_results.size());
    setChecking(false);
    Q_EMIT changed();
}

void WhoisBulkCheckModel::restore(const WhoisBulkCheckSnapshot &snapshot)
{
    cancelRun();
    m_results.clear();
    for (const WhoisBulkDomainResult &r : snapshot.results)
        m_results.append(isOpen(r.status)
                             ? WhoisBulkDomainResult {r.domain, WhoisBulkDomainStatus::unknown, kInterrupted}
                             : r);
    m_statusMessage = snapshot.statusMessage;
    setChecking(false);
    Q_EMIT changed();
}

WhoisBulkCheckSnapshot WhoisBulkCheckModel::snapshot() const
{
    return {m_results, m_statusMessage};
}

void WhoisBulkCheckModel::saveSnapshot(const QString &path) const
{
    (void)AtomicFile::write(path, snapshot().toJSON());
}

void WhoisBulkCheckModel::restoreSnapshot(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (const auto snapshot = WhoisBulkCheckSnapshot::fromJSON(file.readAll()))
        restore(*snapshot);
}

void WhoisBulkCheckModel::markChecking(const QString &domain)
{
    for (WhoisBulkDomainResult &r : m_results) {
        if (r.domain == domain) {
            r.status = WhoisBulkDomainStatus::checking;
            r.details.reset();
            return;
        }
    }
}

void WhoisBulkCheckModel::update(const WhoisBulkDomainResult &result)
{
    for (WhoisBulkDomainResult &r : m_results) {
        if (r.domain == result.domain) {
            r = result;
            return;
        }
    }
}

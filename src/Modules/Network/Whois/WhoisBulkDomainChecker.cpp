#include "Modules/Network/Whois/WhoisBulkDomainChecker.h"

#include "Modules/Network/Whois/WhoisProgram.h"
#include "Platform/ProcessRunner.h"
#include "Services/HTTPTransport.h"
#include "Services/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const char *const kFailurePhrases[] = {
    "rate limit",          "limit exceeded",          "too many requests",    "quota exceeded",
    "access denied",       "temporarily unavailable", "connection timed out", "operation timed out",
    "connection refused",  "network is unreachable",  "no route to host",     "connection reset",
};

const char *const kAvailabilityPhrases[] = {
    "no match for",      "no data found",  "no entries found", "no object found",
    "domain not found",  "no such domain", "status: free",     "status: available",
    "available for registration", "is free",
};

bool containsAny(const QString &text, const char *const *phrases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text.contains(QLatin1String(phrases[i])))
            return true;
    return false;
}

QString topLevelLabel(const QString &domain)
{
    const QStringList pieces = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last().toLower();
}

bool isTokenCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

namespace WhoisBulkDomainStatuses {

QString rawValue(WhoisBulkDomainStatus status)
{
    switch (status) {
    case WhoisBulkDomainStatus::pending: return QStringLiteral("pending");
    case WhoisBulkDomainStatus::checking: return QStringLiteral("checking");
    case WhoisBulkDomainStatus::registered: return QStringLiteral("registered");
    case WhoisBulkDomainStatus::available: return QStringLiteral("available");
    case WhoisBulkDomainStatus::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<WhoisBulkDomainStatus> fromRawValue(const QString &raw)
{
    for (auto status : {WhoisBulkDomainStatus::pending, WhoisBulkDomainStatus::checking,
                        WhoisBulkDomainStatus::registered, WhoisBulkDomainStatus::available,
                        WhoisBulkDomainStatus::unknown})
        if (rawValue(status) == raw)
            return status;
    return std::nullopt;
}

QString title(WhoisBulkDomainStatus status)
{
    switch (status) {
    case WhoisBulkDomainStatus::pending: return QStringLiteral("Pending");
    case WhoisBulkDomainStatus::checking: return QStringLiteral("Checking");
    case WhoisBulkDomainStatus::registered: return QStringLiteral("Registered");
    case WhoisBulkDomainStatus::available: return QStringLiteral("Available");
    case WhoisBulkDomainStatus::unknown: return QStringLiteral("Unknown");
    }
    return {};
}

} // namespace WhoisBulkDomainStatuses

WhoisBulkDomainChecker::WhoisBulkDomainChecker(RDAPService::AddressPolicy policy)
    : m_policy(policy), m_timeLimit(WhoisProgram::kTimeLimit)
{
}

QString WhoisBulkDomainChecker::timedOutText() const
{
    return QStringLiteral("The WHOIS server did not answer within %1 seconds.")
        .arg(QString::number(double(m_timeLimit.count()) / 1000.0));
}

WhoisRDAPDirectory WhoisBulkDomainChecker::directory(const QByteArray &body) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue services = document.object().value(QStringLiteral("services"));
    if (!document.isObject() || !services.isArray())
        return {};
    // Every entry must be a list of lists of strings, or the file is refused whole.
    const QJsonArray entries = services.toArray();
    for (const QJsonValue &entry : entries) {
        if (!entry.isArray())
            return {};
        for (const QJsonValue &part : entry.toArray()) {
            if (!part.isArray())
                return {};
            for (const QJsonValue &item : part.toArray())
                if (!item.isString())
                    return {};
        }
    }
    const RDAPService policyCheck(m_policy);
    WhoisRDAPDirectory directory;
    for (const QJsonValue &entry : entries) {
        const QJsonArray parts = entry.toArray();
        if (parts.size() < 2)
            continue;
        const QJsonArray urls = parts[1].toArray();
        if (urls.isEmpty())
            continue;
        const QString base = urls[0].toString();
        if (!policyCheck.isFollowable(base))
            continue;
        for (const QJsonValue &label : parts[0].toArray())
            directory.serversByTLD.insert(label.toString().toLower(), base);
    }
    return directory;
}

void WhoisBulkDomainChecker::loadRDAPDirectory(
    QObject *context, std::function<void(WhoisRDAPDirectory)> completion) const
{
    http_transport::Request request;
    request.url = QUrl(ServiceHosts::rdapBootstrapBaseURL() + QStringLiteral("/rdap/dns.json"),
                       QUrl::StrictMode);
    request.maxBodyBytes = RDAPService::kMaxBodyBytes;
    if (!request.url.isValid() || request.url.host().isEmpty()) {
        completion({});
        return;
    }
    http_transport::send(request, context,
                         [checker = *this, completion = std::move(completion)](http_transport::Result r) {
                             if (!r || r.value().status < 200 || r.value().status > 299) {
                                 completion({});
                                 return;
                             }
                             completion(checker.directory(r.value().body));
                         });
}

void WhoisBulkDomainChecker::check(const QString &domain, const WhoisRDAPDirectory &directory,
                                   QObject *context, ResultHandler completion) const
{
    const auto server = directory.serversByTLD.constFind(topLevelLabel(domain));
    if (server == directory.serversByTLD.constEnd()) {
        checkWhois(domain, context, std::move(completion));
        return;
    }
    checkRDAP(domain, *server, context,
              [checker = *this, domain, context,
               completion = std::move(completion)](std::optional<WhoisBulkDomainResult> result) {
                  if (result)
                      completion(std::move(*result));
                  else
                      checker.checkWhois(domain, context, completion);
              });
}

void WhoisBulkDomainChecker::checkRDAP(
    const QString &domain, const QString &baseURL, QObject *context,
    std::function<void(std::optional<WhoisBulkDomainResult>)> completion) const
{
    const std::optional<QString> address = RDAPService::queryAddress(baseURL, domain);
    const QUrl url = address ? http_transport::urlFromEncoded(address->toUtf8()) : QUrl();
    if (!url.isValid() || !RDAPService(m_policy).isFollowable(baseURL)) {
        completion(std::nullopt);
        return;
    }
    http_transport::Request request;
    request.url = url;
    request.maxBodyBytes = RDAPService::kMaxBodyBytes;
    request.headers = {{"Accept", "application/rdap+json, application/json"}};
    http_transport::send(request, context,
                         [domain, completion = std::move(completion)](http_transport::Result r) {
                             if (!r) {
                                 completion(std::nullopt);
                                 return;
                             }
                             const int status = r.value().status;
                             if (status >= 200 && status <= 299)
                                 completion(WhoisBulkDomainResult {
                                     domain, WhoisBulkDomainStatus::registered, std::nullopt});
                             else if (status == 429)
                                 completion(WhoisBulkDomainResult {
                                     domain, WhoisBulkDomainStatus::unknown, kRateLimited});
                             else if (status == 404)
                                 completion(WhoisBulkDomainResult {
                                     domain, WhoisBulkDomainStatus::available, std::nullopt});
                             else
                                 completion(std::nullopt);
                         });
}

void WhoisBulkDomainChecker::checkWhois(const QString &domain, QObject *context,
                                        ResultHandler completion) const
{
    // Parented to the run, so that stopping the run ends the program.
    auto *runner = new ProcessRunner(context);
    QObject::connect(runner, &ProcessRunner::finished, runner,
                     [runner, domain, timedOut = timedOutText(),
                      completion = std::move(completion)](const ProcessResult &result) {
                         runner->deleteLater();
                         if (result.status == ProcessExitStatus::TimedOut) {
                             completion({domain, WhoisBulkDomainStatus::unknown, timedOut});
                             return;
                         }
                         QString output;
                         if (result.status != ProcessExitStatus::FailedToStart
                             && result.status != ProcessExitStatus::OutputLimitExceeded
                             && http_transport::isValidUtf8(result.standardOutput))
                             output = QString::fromUtf8(result.standardOutput);
                         completion(classifyWhoisText(domain, output));
                     });
    runner->start(WhoisProgram::request(domain, m_timeLimit));
}

WhoisBulkDomainResult WhoisBulkDomainChecker::classifyWhoisText(const QString &domain,
                                                                const QString &output)
{
    const QString text = output.toLower();
    if (text.trimmed().isEmpty())
        return {domain, WhoisBulkDomainStatus::unknown, kNoResponse};
    if (containsAny(text, kFailurePhrases, std::size(kFailurePhrases)))
        return {domain, WhoisBulkDomainStatus::unknown, kInconclusive};
    if (containsAny(text, kAvailabilityPhrases, std::size(kAvailabilityPhrases)))
        return {domain, WhoisBulkDomainStatus::available, std::nullopt};
    if (containsDomainRecord(domain, text))
        return {domain, WhoisBulkDomainStatus::registered, std::nullopt};
    return {domain, WhoisBulkDomainStatus::unknown, kUnconfirmed};
}

bool WhoisBulkDomainChecker::containsDomainRecord(const QString &domain, const QString &text)
{
    const QString target = domain.toLower();
    QString previous;
    bool first = true;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size) {
            const QChar c = text[end];
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B)
                || c == QChar(0x0C) || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
                break;
            ++end;
        }
        const QString line = text.mid(start, end - start).trimmed();
        if (line.contains(QLatin1String("domain")) && containsExactDomain(target, line))
            return true;
        if (!first && line == target && previous.contains(QLatin1String("domain")))
            return true;
        previous = line;
        first = false;
        // "\r\n" is one line break.
        start = end + (end + 1 < size && text[end] == QLatin1Char('\r')
                               && text[end + 1] == QLatin1Char('\n')
                           ? 2
                           : 1);
    }
    return false;
}

bool WhoisBulkDomainChecker::containsExactDomain(const QString &domain, const QString &line)
{
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size) {
        while (i < size && !isTokenCharacter(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < size && isTokenCharacter(line[i]))
            ++i;
        if (i > start && QStringView(line).mid(start, i - start) == domain)
            return true;
    }
    return false;
}

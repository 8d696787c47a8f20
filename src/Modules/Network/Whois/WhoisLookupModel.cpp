#include "Modules/Network/Whois/WhoisLookupModel.h"

#include "Modules/Network/Whois/WhoisProgram.h"
#include "Platform/ProcessRunner.h"
#include "Storage/ModelContainer.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QThreadPool>

WhoisLookupModel::WhoisLookupModel(ModelContainer *store, RDAPService::AddressPolicy policy,
                                   QObject *parent)
    : WhoisLookupModel(StoreProvider([store] { return store; }), policy, parent)
{
}

WhoisLookupModel::WhoisLookupModel(StoreProvider store, RDAPService::AddressPolicy policy,
                                   QObject *parent)
    : QObject(parent),
      m_store(std::move(store)),
      m_rdap(std::make_unique<RDAPService>(policy)),
      m_timeLimit(WhoisProgram::kTimeLimit),
      m_runs(new QObject(this))
{
}

WhoisLookupModel::~WhoisLookupModel() = default;

void WhoisLookupModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT changed();
}

bool WhoisLookupModel::canLookup() const
{
    return !m_isLoading && !m_search.trimmed().isEmpty();
}

void WhoisLookupModel::performLookup()
{
    if (!canLookup())
        return;
    fetchWhois();
}

void WhoisLookupModel::fetchWhois()
{
    if (m_search.isEmpty())
        return;
    const quint64 generation = ++m_generation;
    const QString query = m_search;
    m_isLoading = true;
    m_rdapResponse.reset();
    m_whoisResponse.reset();
    Q_EMIT changed();

    const QStringList pieces = query.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString tld = pieces.isEmpty() ? QString() : pieces.last();
    m_rdap->findRDAPServer(
        tld, this, [this, generation, query](ServiceResult<QString, RDAPService::RDAPError> found) {
            if (!found) {
                // Whatever the reason, no server means the whois program answers.
                runWhois(generation, query);
                return;
            }
            m_rdap->queryRDAPServer(
                found.value(), query, this,
                [this, generation,
                 query](ServiceResult<QJsonObject, RDAPService::QueryError> answer) {
                    if (!answer) {
                        finishRDAP(generation, query, std::nullopt, {});
                        return;
                    }
                    decodeRDAP(generation, query, answer.value());
                });
        });
}

void WhoisLookupModel::runWhois(quint64 generation, const QString &query)
{
    auto *runner = new ProcessRunner(m_runs);
    connect(runner, &ProcessRunner::finished, this,
            [this, runner, generation, query](const ProcessResult &result) {
                runner->deleteLater();
                if (result.status == ProcessExitStatus::Cancelled)
                    return endLookup(generation, query);
                finishWhois(generation, query, WhoisProgram::lookupText(result));
            });
    runner->start(WhoisProgram::request(query, m_timeLimit));
}

void WhoisLookupModel::decodeRDAP(quint64 generation, const QString &query, const QJsonObject &answer)
{
    // A large answer is decoded and written out for the store off the main thread.
    QPointer<WhoisLookupModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, query, answer] {
        RDAPResponse::DecodeResult decoded = RDAPResponse::decode(QJsonValue(answer));
        std::optional<RDAPResponse> response;
        QString stored;
        if (auto *error = std::get_if<RDAPResponse::DecodingError>(&decoded)) {
            qWarning().noquote() << error->logLine();
        } else {
            response = std::get<RDAPResponse>(std::move(decoded));
            stored = QString::fromUtf8(response->toStorageJSON());
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, query, response = std::move(response), stored = std::move(stored)]() mutable {
                if (self)
                    self->finishRDAP(generation, query, std::move(response), stored);
            },
            Qt::QueuedConnection);
    });
}

void WhoisLookupModel::finishRDAP(quint64 generation, const QString &query,
                                  std::optional<RDAPResponse> response, const QString &stored)
{
    if (response)
        store(query, stored, false);
    if (generation == m_generation) {
        m_rdapResponse = std::move(response);
        m_whoisResponse.reset();
    }
    endLookup(generation, query);
}

void WhoisLookupModel::finishWhois(quint64 generation, const QString &query, const QString &text)
{
    store(query, text, true);
    if (generation == m_generation) {
        m_whoisResponse = text;
        m_rdapResponse.reset();
    }
    endLookup(generation, query);
}

void WhoisLookupModel::endLookup(quint64 generation, const QString &query)
{
    if (generation == m_generation && m_isLoading) {
        m_isLoading = false;
        Q_EMIT changed();
    }
    Q_EMIT lookupFinished(query);
}

void WhoisLookupModel::store(const QString &query, const QString &text, bool insertOnFetchFailure)
{
    ModelContainer *store = m_store ? m_store() : nullptr;
    if (!store)
        return;
    auto found = store->fetchWhoisEntries(query);
    if (found && !found.value().empty()) {
        WhoisEntry entry = found.value().front();
        entry.response = text;
        entry.refreshed = QDateTime::currentDateTimeUtc();
        entry.accessed = QDateTime::currentDateTimeUtc();
        if (!store->update(entry))
            qWarning().noquote() << QStringLiteral("Could not store the WHOIS lookup.");
        return;
    }
    if (!found && !insertOnFetchFailure)
        return;
    WhoisEntry entry;
    entry.query = query;
    entry.response = text;
    entry.created = QDateTime::currentDateTimeUtc();
    entry.refreshed = QDateTime::currentDateTimeUtc();
    entry.accessed = QDateTime::currentDateTimeUtc();
    entry.isBookmarked = false;
    if (!store->insert(entry))
        qWarning().noquote() << QStringLiteral("Could not store the WHOIS lookup.");
}

WhoisLookupModel::Shown WhoisLookupModel::interpretStored(const QString &response)
{
    Shown shown;
    shown.rdap = RDAPResponse::fromJSON(response.toUtf8());
    if (!shown.rdap)
        shown.whois = response;
    return shown;
}

void WhoisLookupModel::restoreLastLookup()
{
    ModelContainer *store = m_store ? m_store() : nullptr;
    if (!store)
        return;
    auto entries = store->fetchWhoisEntries();
    if (!entries || entries.value().empty())
        return;
    const WhoisEntry &last = entries.value().front();
    m_search = last.query;
    qInfo().noquote() << QStringLiteral("Last search: ") + last.query;
    qInfo().noquote() << QStringLiteral("Last response: ") + last.response;
    Shown shown = interpretStored(last.response);
    m_rdapResponse = std::move(shown.rdap);
    m_whoisResponse = std::move(shown.whois);
    Q_EMIT changed();
}

void WhoisLookupModel::stop()
{
    // Every running program is ended; the lookups end without an answer.
    const auto runners = m_runs->findChildren<ProcessRunner *>(Qt::FindDirectChildrenOnly);
    for (ProcessRunner *runner : runners)
        runner->cancel();
}

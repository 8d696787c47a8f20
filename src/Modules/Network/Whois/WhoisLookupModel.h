#pragma once

#include "Modules/Network/Whois/RDAPResponse.h"
#include "Services/RDAPService.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ModelContainer;
class ProcessRunner;

// The single lookup of the Whois tool's Lookup panel: RDAP through the server of the query's
// top-level domain, the whois program only when no such server is found, and the result kept
// in the object store as one WhoisEntry per query text. Owned by the tool view of one window;
// main thread.
//
// Each lookup captures its query when it starts and is numbered: an answer is stored under the
// query it answers, and only the newest lookup's answer is shown, so a slow earlier lookup never
// replaces a later one.
class WhoisLookupModel final : public QObject
{
    Q_OBJECT

public:
    // Where the object store is found when a lookup needs it: the application opens its store
    // after the first window is drawn, so a view built at launch asks again later. A null store
    // (the application runs without one) keeps nothing.
    using StoreProvider = std::function<ModelContainer *()>;

    explicit WhoisLookupModel(StoreProvider store,
                              RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly,
                              QObject *parent = nullptr);
    explicit WhoisLookupModel(ModelContainer *store,
                              RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly,
                              QObject *parent = nullptr);
    ~WhoisLookupModel() override;

    [[nodiscard]] const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    [[nodiscard]] const std::optional<RDAPResponse> &rdapResponse() const { return m_rdapResponse; }
    [[nodiscard]] const std::optional<QString> &whoisResponse() const { return m_whoisResponse; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    // Whether the field and the button may start a lookup: not loading, query not blank.
    [[nodiscard]] bool canLookup() const;

    // The guarded start (Return, the button, a bulk row): nothing while loading or for a blank
    // query.
    void performLookup();
    // The lookup itself, also started directly by a link; nothing for an empty query.
    void fetchWhois();
    // Shows the most recently accessed stored lookup again (query and result); changes no record.
    void restoreLastLookup();
    // Ends running whois programs; their answers are dropped (the view leaves the screen).
    void stop();

    // How long a whois run may take before it is stopped (tests shorten it).
    void setWhoisTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // What a stored response holds, shown as it would be after a restore.
    struct Shown
    {
        std::optional<RDAPResponse> rdap;
        std::optional<QString> whois;
    };
    [[nodiscard]] static Shown interpretStored(const QString &response);

Q_SIGNALS:
    void changed();
    // One lookup ended (shown or superseded); for tests and the view's focus.
    void lookupFinished(const QString &query);

private:
    void runWhois(quint64 generation, const QString &query);
    void decodeRDAP(quint64 generation, const QString &query, const QJsonObject &answer);
    // STORED: the response as written to the store.
    void finishRDAP(quint64 generation, const QString &query, std::optional<RDAPResponse> response,
                    const QString &stored);
    void finishWhois(quint64 generation, const QString &query, const QString &text);
    void endLookup(quint64 generation, const QString &query);
    // Stores TEXT under QUERY; a failed fetch inserts when INSERTONFETCHFAILURE.
    void store(const QString &query, const QString &text, bool insertOnFetchFailure);

    StoreProvider m_store;
    std::unique_ptr<RDAPService> m_rdap;
    QString m_search;
    std::optional<RDAPResponse> m_rdapResponse;
    std::optional<QString> m_whoisResponse;
    bool m_isLoading = false;
    quint64 m_generation = 0;
    std::chrono::milliseconds m_timeLimit;
    QObject *m_runs; // parent of the running lookups' whois programs
};

#pragma once

#include "Services/ProviderError.h"
#include "Services/ProviderModel.h"
#include "Services/ServiceResult.h"
#include "Services/TokenProvider.h"

#include <QHash>
#include <QList>

#include <functional>
#include <mutex>

class QObject;

// The models a vendor lets the user's key use, for the tokenizer settings' picker: fetched
// from Anthropic's or Gemini's model list, following the paging to the end (Gemini: only models
// that can count tokens), and kept per provider for the rest of the run unless a refresh is
// forced. A failed fetch leaves the cached list as it was.
class ModelsService final
{
public:
    using Models = QList<ProviderModel>;
    using Completion = std::function<void(ServiceResult<Models, ProviderError>)>;

    [[nodiscard]] static ModelsService &shared();

    // The provider's models in the vendor's order. The completion runs on the calling thread,
    // always after this returns, unless CONTEXT is gone first.
    void models(TokenProvider provider, bool forceRefresh, QObject *context, Completion completion);

    // At most this many pages are followed; a list that goes on longer is refused.
    static constexpr int kMaxPages = 500;

private:
    void fetchAnthropic(const QString &key, QObject *context, Completion completion);
    void fetchGoogle(const QString &key, QObject *context, Completion completion);
    void store(TokenProvider provider, const Models &models);

    std::mutex m_mutex;
    QHash<TokenProvider, Models> m_cache;
};

#include "Services/TokenizerService.h"

#include "Platform/SerialQueue.h"
#include "Services/BPETokenizer.h"
#include "Services/TokenizerFileStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

TokenizerService &TokenizerService::shared()
{
    static auto *service = new TokenizerService(); // lives until the process ends
    return *service;
}

TokenizerService::TokenizerService()
    : m_queue(std::make_unique<SerialQueue>(QStringLiteral("com.brindlex.tokenizer"),
                                            SerialQueue::QualityOfService::UserInitiated))
{ }

TokenizerService::~TokenizerService() = default;

std::shared_ptr<const BPETokenizer> TokenizerService::tokenizer(TokenEncoding encoding)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_tokenizers.constFind(encoding); found != m_tokenizers.cend())
        return *found;
    const QString path = TokenizerFileStore::cacheURL(encoding);
    if (!QFileInfo::exists(path))
        return nullptr;
    auto built = BPETokenizer::fromFile(path, encoding.pattern());
    if (!built)
        return nullptr;
    m_tokenizers.insert(encoding, built.value());
    return built.value();
}

std::optional<qint64> TokenizerService::count(const QString &text, TokenEncoding encoding)
{
    const std::shared_ptr<const BPETokenizer> counter = tokenizer(encoding);
    if (!counter)
        return std::nullopt;
    return counter->count(text);
}

void TokenizerService::countAsync(const QString &text, TokenEncoding encoding, QObject *context,
                                  std::function<void(std::optional<qint64>)> completion)
{
    QPointer<QObject> guard(context);
    m_queue->async([this, text, encoding, guard, completion = std::move(completion)] {
        const std::optional<qint64> result = count(text, encoding);
        // CONTEXT is only looked at on the main thread, where it lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, completion, result] {
                if (guard)
                    completion(result);
            },
            Qt::QueuedConnection);
    });
}

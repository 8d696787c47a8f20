#pragma once

#include "Services/TokenEncoding.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class BPETokenizer;
class QObject;
class SerialQueue;

// Counts tokens locally for the two encodings, without any network access, from the
// vocabulary files the user downloaded (TokenizerFileStore). One process-wide instance loads
// each encoding's counter on first use and keeps it for the rest of the run; a failed load
// leaves nothing behind, so the next request tries again. Loading is serialised, so two
// requests never load one encoding twice.
class TokenizerService final
{
public:
    [[nodiscard]] static TokenizerService &shared();

    TokenizerService();
    ~TokenizerService();
    TokenizerService(const TokenizerService &) = delete;
    TokenizerService &operator=(const TokenizerService &) = delete;

    // The token count of TEXT, or nothing when the encoding's counter is unavailable (no
    // vocabulary file, or it could not be loaded). Blocks while it loads and counts; safe
    // from any thread.
    [[nodiscard]] std::optional<qint64> count(const QString &text, TokenEncoding encoding);

    // The same on the service's queue ("com.brindlex.tokenizer"); COMPLETION runs on the
    // main thread, unless CONTEXT is gone by then.
    void countAsync(const QString &text, TokenEncoding encoding, QObject *context,
                    std::function<void(std::optional<qint64>)> completion);

    // The loaded counter, loading it if needed; nothing on failure.
    [[nodiscard]] std::shared_ptr<const BPETokenizer> tokenizer(TokenEncoding encoding);

private:
    std::mutex m_mutex;
    QHash<TokenEncoding, std::shared_ptr<const BPETokenizer>> m_tokenizers;
    std::unique_ptr<SerialQueue> m_queue;
};

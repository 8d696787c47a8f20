#pragma once

#include "Services/ProviderError.h"
#include "Services/ServiceResult.h"
#include "Services/TokenProvider.h"

#include <QString>

#include <functional>

class QObject;

// Asks a language-model vendor how many input tokens a text costs for a chosen model, with the
// user's API key from the keychain (read afresh for every count). Anthropic receives the key in
// its "x-api-key" header, Gemini in its "x-goog-api-key" header, never in the address. No state
// between calls; the hosts are the settings ServiceHosts::kAnthropicKey and kGeminiKey.
class TokenProviderService final
{
public:
    using Completion = std::function<void(ServiceResult<qint64, ProviderError>)>;

    [[nodiscard]] static TokenProviderService &shared();

    // An empty text counts 0 at once, before any key or model is looked at. The completion
    // runs on the calling thread, always after this returns, unless CONTEXT is gone first.
    void count(const QString &text, TokenProvider provider, const QString &modelID,
               QObject *context, Completion completion);

    // Whether MODEL_ID can stand in a Gemini request address ("models/gemini-2.0-flash"):
    // path segments of letters, digits, ".", "_" and "-", none of them "." or "..".
    [[nodiscard]] static bool isUsableModelPath(const QString &modelID);
    // Whether KEY can be sent in a header field: no control characters (a pasted line break
    // would otherwise start a header of its own).
    [[nodiscard]] static bool isSendableKey(const QString &key);

private:
    void countAnthropic(const QString &text, const QString &key, const QString &modelID,
                        QObject *context, Completion completion);
    void countGoogle(const QString &text, const QString &key, const QString &modelID,
                     QObject *context, Completion completion);
};

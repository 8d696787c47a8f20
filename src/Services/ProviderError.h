#pragma once

#include <QString>

// Why a language-model vendor's call failed. description() is the user's text.
struct ProviderError
{
    enum class Kind {
        RequestFailed, // any status but 200, 401, 403 and 429: the status and vendor's message
        MissingKey, // no API key stored
        NoModelSelected, // no model chosen for counting
        Unauthorized, // 401 or 403
        RateLimited, // 429
        InvalidResponse, // a 200 answer without the expected members
        InvalidModel, // a model identifier that cannot be put in a request address
        InvalidKey, // a key holding control characters, which a header cannot carry
        Transport, // no answer: the network's own description
    };
    Kind kind = Kind::InvalidResponse;
    int status = 0; // for RequestFailed
    QString message; // the vendor's message (RequestFailed) or the network's text (Transport)

    [[nodiscard]] QString description() const;

    [[nodiscard]] static ProviderError of(Kind kind) { return {kind, 0, {}}; }
};

#pragma once

#include "Services/ServiceResult.h"
#include "Services/TokenEncoding.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// Why a vocabulary file could not be downloaded or removed. description() is the user's text.
struct TokenizerStoreError
{
    enum class Kind {
        InvalidResponse, // an answer other than status 200, or a body that is not the vocabulary
        Transport, // no answer
        FileSystem, // the folder or file could not be made, replaced or removed
    };
    Kind kind = Kind::InvalidResponse;
    QString text;

    [[nodiscard]] QString description() const;
};

// Where the tokenizer vocabularies live ("Brindlex/Tokenizers" under the Application Support
// folder, that is $XDG_DATA_HOME/Brindlex/Tokenizers), how they are fetched from the encodings
// store, replaced and removed. No state of its own: whether an encoding is downloaded is
// always read from the disk.
class TokenizerFileStore final
{
public:
    // The folder; asking for it does not create it.
    [[nodiscard]] static QString cacheDirectory();
    [[nodiscard]] static QString cacheURL(TokenEncoding encoding);

    // True when a file exists at the encoding's address, whatever it holds.
    [[nodiscard]] bool isAvailable(TokenEncoding encoding) const;

    // Fetches TokenEncoding::remoteURL() and, on status 200 with a body that is a whole
    // vocabulary of the encoding, stores the body as the encoding's file. The file is replaced in one step, so a failed replacement keeps the earlier file.
    // The completion runs once on the calling thread, unless CONTEXT is gone first.
    void download(TokenEncoding encoding, QObject *context,
                  std::function<void(std::optional<TokenizerStoreError>)> completion) const;

    // Deletes the encoding's file; a missing file is an error.
    [[nodiscard]] std::optional<TokenizerStoreError> remove(TokenEncoding encoding) const;

    // Stores BYTES as the encoding's file, creating the folder (the last step of a download).
    [[nodiscard]] static std::optional<TokenizerStoreError> store(TokenEncoding encoding,
                                                                  const QByteArray &bytes);
};

#include "Services/TokenizerFileStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/StorageLocations.h"
#include "Services/BPETokenizer.h"
#include "Services/HTTPTransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

TokenizerStoreError fileSystemError(QString text)
{
    return {TokenizerStoreError::Kind::FileSystem, std::move(text)};
}

} // namespace

QString TokenizerStoreError::description() const
{
    if (kind == Kind::InvalidResponse)
        return QStringLiteral("The tokenizer file could not be downloaded.");
    return text;
}

QString TokenizerFileStore::cacheDirectory()
{
    return StorageLocations::applicationSupportDirectory() + QStringLiteral("/Brindlex/Tokenizers");
}

QString TokenizerFileStore::cacheURL(TokenEncoding encoding)
{
    return cacheDirectory() + QLatin1Char('/') + encoding.fileName();
}

bool TokenizerFileStore::isAvailable(TokenEncoding encoding) const
{
    return QFileInfo::exists(cacheURL(encoding));
}

std::optional<TokenizerStoreError> TokenizerFileStore::store(TokenEncoding encoding,
                                                             const QByteArray &bytes)
{
    const QString folder = cacheDirectory();
    if (!QDir().mkpath(folder))
        return fileSystemError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
    if (const auto error = AtomicFile::write(cacheURL(encoding), bytes))
        return fileSystemError(
            QStringLiteral("The tokenizer file could not be saved: %1").arg(error->reason));
    return std::nullopt;
}

void TokenizerFileStore::download(
    TokenEncoding encoding, QObject *context,
    std::function<void(std::optional<TokenizerStoreError>)> completion) const
{
    http_transport::Request request;
    request.url = QUrl(encoding.remoteURL(), QUrl::StrictMode);
    request.maxBodyBytes = qint64(64) << 20; // the larger vocabulary is about 4 MB
    request.deadline = std::chrono::minutes(10); // a slow line still gets it whole
    http_transport::send(
        request, context,
        [encoding, completion = std::move(completion)](http_transport::Result result) {
            if (!result) {
                completion(TokenizerStoreError {TokenizerStoreError::Kind::Transport,
                                                result.error().description()});
                return;
            }
            if (result.value().status != 200) {
                completion(TokenizerStoreError {TokenizerStoreError::Kind::InvalidResponse, {}});
                return;
            }
            // A portal's sign-in page or a proxy's error text can come with status 200 too.
            const QByteArray &body = result.value().body;
            if (const auto invalid = BPETokenizer::checkVocabulary(body, encoding.vocabularySize())) {
                completion(TokenizerStoreError {TokenizerStoreError::Kind::InvalidResponse,
                                                invalid->description()});
                return;
            }
            completion(store(encoding, body));
        });
}

std::optional<TokenizerStoreError> TokenizerFileStore::remove(TokenEncoding encoding) const
{
    const QString path = cacheURL(encoding);
    if (!QFileInfo::exists(path))
        return fileSystemError(QStringLiteral("“%1” couldn’t be removed because it doesn’t exist.")
                                   .arg(encoding.fileName()));
    QFile file(path);
    if (!file.remove())
        return fileSystemError(QStringLiteral("“%1” couldn’t be removed: %2")
                                   .arg(encoding.fileName(), file.errorString()));
    return std::nullopt;
}

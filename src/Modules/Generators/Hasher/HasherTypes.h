#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <span>

// Digests and checksums as lower-case hexadecimal: MD5, SHA-1, SHA-256 and SHA-512 through
// OpenSSL's EVP interface, CRC-32 through zlib. Stateless; any thread may call any operation,
// several at once. The hasher tool and the automation actions use it.
namespace HasherService {

enum class Algorithm { md5, sha1, sha256, sha512, crc32 };

inline constexpr std::array<Algorithm, 5> allAlgorithms{Algorithm::md5, Algorithm::sha1,
                                                        Algorithm::sha256, Algorithm::sha512,
                                                        Algorithm::crc32};

// "MD5", "SHA1", "SHA256", "SHA512", "CRC32".
[[nodiscard]] QString label(Algorithm algorithm);
[[nodiscard]] std::optional<Algorithm> algorithmForLabel(QStringView label);

struct HashResult
{
    QString label;
    QString value;
    bool operator==(const HashResult &) const = default;
};
// Always in the order of allAlgorithms.
using ResultList = QList<HashResult>;

// Over the text's UTF-8 bytes.
[[nodiscard]] QString hash(const QString &text, Algorithm algorithm);
[[nodiscard]] QString hash(QByteArrayView bytes, Algorithm algorithm);
[[nodiscard]] inline QString hash(const QByteArray &bytes, Algorithm algorithm)
{
    return hash(QByteArrayView(bytes), algorithm);
}
// The five values, one algorithm after another.
[[nodiscard]] ResultList hashes(QByteArrayView bytes);

// Files are read in chunks of this size, never whole; every chunk feeds all wanted digests,
// each on a thread of its own.
inline constexpr qsizetype kFileChunkSize = 1 << 20;

struct FileHashOptions
{
    // Checked between chunks; a set flag ends the run within a chunk's time.
    const std::atomic<bool> *cancel = nullptr;
    // Bytes read so far, updated after each chunk (the caller polls it).
    std::atomic<qint64> *bytesRead = nullptr;
};

struct FileHashOutcome
{
    // The values of the wanted algorithms in the order of allAlgorithms; empty when the run did
    // not finish.
    ResultList results;
    // Set when the file could not be opened or a read failed: no partial digest is given then.
    QString error;
    bool cancelled = false;
    qint64 size = 0;
    [[nodiscard]] bool succeeded() const { return error.isEmpty() && !cancelled; }
};

// Reads PATH once and computes the wanted digests over the same chunks in parallel.
[[nodiscard]] FileHashOutcome hashFile(const QString &path, std::span<const Algorithm> wanted,
                                       const FileHashOptions &options = {});
// One digest of everything left to read on the open descriptor FD (a pipe or a file), a chunk at
// a time; nothing, with ERROR set, when a read fails. FD stays open.
[[nodiscard]] std::optional<QString> hashDescriptor(int fd, Algorithm algorithm,
                                                    QString *error = nullptr);
// All five values of a file, or nothing when it cannot be read whole.
[[nodiscard]] std::optional<ResultList> hashesOfFile(const QString &filePath);

} // namespace HasherService

#include "Modules/Generators/Hasher/HasherTypes.h"

#include "Platform/RegularFile.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <QFile>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace HasherService {

namespace {

const char *evpName(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return "MD5";
    case Algorithm::sha1:
        return "SHA1";
    case Algorithm::sha256:
        return "SHA256";
    case Algorithm::sha512:
        return "SHA512";
    case Algorithm::crc32:
        break;
    }
    return nullptr;
}

QString hexString(const unsigned char *bytes, unsigned int count)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString text(qsizetype(count) * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (unsigned int i = 0; i < count; ++i) {
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0xF]);
    }
    return text;
}

QString crcText(uLong crc)
{
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0'));
}

// One running digest or checksum, fed chunk by chunk.
class Accumulator
{
public:
    explicit Accumulator(Algorithm algorithm) : m_algorithm(algorithm)
    {
        if (const char *name = evpName(algorithm)) {
            m_md = EVP_MD_fetch(nullptr, name, nullptr);
            m_context = EVP_MD_CTX_new();
            EVP_DigestInit_ex(m_context, m_md, nullptr);
        } else {
            m_crc = crc32_z(0L, Z_NULL, 0);
        }
    }
    ~Accumulator()
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_md);
    }
    Accumulator(const Accumulator &) = delete;
    Accumulator &operator=(const Accumulator &) = delete;

    void update(const char *bytes, std::size_t count)
    {
        if (m_context)
            EVP_DigestUpdate(m_context, bytes, count);
        else
            m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(bytes), count);
    }

    [[nodiscard]] QString finish()
    {
        if (!m_context)
            return crcText(m_crc);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context, digest, &length);
        return hexString(digest, length);
    }

    [[nodiscard]] Algorithm algorithm() const { return m_algorithm; }

private:
    Algorithm m_algorithm;
    EVP_MD *m_md = nullptr;
    EVP_MD_CTX *m_context = nullptr;
    uLong m_crc = 0;
};

// The chunks in flight: the reader fills a free slot, every digest thread takes the slots in
// order, and a slot is free again once all of them are done with it.
struct ChunkRing
{
    static constexpr int kSlots = 4;
    struct Slot
    {
        std::vector<char> bytes;
        std::size_t size = 0;
        qint64 sequence = -1;
        int pending = 0;
    };
    std::array<Slot, kSlots> slots;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false; // no chunk follows the last one filled
    bool stopped = false; // cancelled or failed: everyone leaves
};

bool isCancelled(const FileHashOptions &options)
{
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString label(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return QStringLiteral("MD5");
    case Algorithm::sha1:
        return QStringLiteral("SHA1");
    case Algorithm::sha256:
        return QStringLiteral("SHA256");
    case Algorithm::sha512:
        return QStringLiteral("SHA512");
    case Algorithm::crc32:
        return QStringLiteral("CRC32");
    }
    return {};
}

std::optional<Algorithm> algorithmForLabel(QStringView text)
{
    for (Algorithm algorithm : allAlgorithms)
        if (text == label(algorithm))
            return algorithm;
    return std::nullopt;
}

QString hash(const QString &text, Algorithm algorithm)
{
    return hash(QByteArrayView(text.toUtf8()), algorithm);
}

QString hash(QByteArrayView bytes, Algorithm algorithm)
{
    Accumulator accumulator(algorithm);
    accumulator.update(bytes.data(), std::size_t(bytes.size()));
    return accumulator.finish();
}

ResultList hashes(QByteArrayView bytes)
{
    ResultList list;
    for (Algorithm algorithm : allAlgorithms)
        list.append({label(algorithm), hash(bytes, algorithm)});
    return list;
}

std::optional<QString> hashDescriptor(int fd, Algorithm algorithm, QString *error)
{
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Accumulator accumulator(algorithm);
    std::vector<char> buffer(static_cast<std::size_t>(kFileChunkSize));
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count == 0)
            return accumulator.finish();
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = systemError(errno);
            return std::nullopt;
        }
        accumulator.update(buffer.data(), std::size_t(count));
    }
}

FileHashOutcome hashFile(const QString &path, std::span<const Algorithm> wanted,
                         const FileHashOptions &options)
{
    FileHashOutcome outcome;
    // A named pipe or a device could keep the run waiting or reading forever.
    const RegularFile::Opened opened = RegularFile::openForReading(QFile::encodeName(path));
    if (!opened.ok()) {
        outcome.error = opened.error;
        return outcome;
    }
    const int fd = opened.fd;
    outcome.size = opened.size;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // In the order of allAlgorithms, each at most once.
    std::vector<std::unique_ptr<Accumulator>> accumulators;
    for (Algorithm algorithm : allAlgorithms)
        if (std::find(wanted.begin(), wanted.end(), algorithm) != wanted.end())
            accumulators.push_back(std::make_unique<Accumulator>(algorithm));

    ChunkRing ring;
    for (auto &slot : ring.slots)
        slot.bytes.resize(std::size_t(kFileChunkSize));
    const int consumers = int(accumulators.size());

    std::vector<std::thread> threads;
    threads.reserve(accumulators.size());
    for (auto &accumulator : accumulators) {
        threads.emplace_back([&ring, &options, acc = accumulator.get()] {
            qint64 next = 0;
            while (true) {
                ChunkRing::Slot *slot = nullptr;
                {
                    std::unique_lock lock(ring.mutex);
                    ChunkRing::Slot &candidate = ring.slots[std::size_t(next % ChunkRing::kSlots)];
                    ring.changed.wait(lock, [&] {
                        return ring.stopped || candidate.sequence == next
                            || (ring.finished && candidate.sequence != next);
                    });
                    if (ring.stopped || candidate.sequence != next)
                        return;
                    slot = &candidate;
                }
                if (isCancelled(options))
                    return;
                acc->update(slot->bytes.data(), slot->size);
                {
                    std::lock_guard lock(ring.mutex);
                    --slot->pending;
                }
                ring.changed.notify_all();
                ++next;
            }
        });
    }

    // The reader: this thread.
    qint64 sequence = 0;
    qint64 total = 0;
    while (true) {
        if (isCancelled(options)) {
            outcome.cancelled = true;
            break;
        }
        ChunkRing::Slot &slot = ring.slots[std::size_t(sequence % ChunkRing::kSlots)];
        {
            std::unique_lock lock(ring.mutex);
            // Woken by the digest threads; the timeout lets a cancel be seen while they work.
            while (slot.pending > 0 && !isCancelled(options))
                ring.changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        if (isCancelled(options)) {
            outcome.cancelled = true;
            break;
        }
        // A full chunk unless the file ends; short reads are topped up.
        std::size_t filled = 0;
        int readError = 0;
        while (filled < slot.bytes.size()) {
            const ssize_t count = ::read(fd, slot.bytes.data() + filled, slot.bytes.size() - filled);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                readError = errno;
                break;
            }
            if (count == 0)
                break;
            filled += std::size_t(count);
        }
        if (readError != 0) {
            outcome.error = systemError(readError);
            break;
        }
        total += qint64(filled);
        if (options.bytesRead)
            options.bytesRead->store(total, std::memory_order_relaxed);
        const bool last = filled < slot.bytes.size();
        {
            std::lock_guard lock(ring.mutex);
            if (filled > 0 || sequence == 0) {
                slot.size = filled;
                slot.pending = consumers;
                slot.sequence = sequence;
            }
            if (last)
                ring.finished = true;
        }
        ring.changed.notify_all();
        ++sequence;
        if (last)
            break;
    }
    ::close(fd);
    if (!outcome.succeeded()) {
        {
            std::lock_guard lock(ring.mutex);
            ring.stopped = true;
        }
        ring.changed.notify_all();
    }
    for (auto &thread : threads)
        thread.join();
    if (!outcome.succeeded() || isCancelled(options)) {
        outcome.cancelled = outcome.cancelled || (outcome.error.isEmpty() && isCancelled(options));
        return outcome;
    }
    outcome.size = total;
    for (auto &accumulator : accumulators)
        outcome.results.append({label(accumulator->algorithm()), accumulator->finish()});
    return outcome;
}

std::optional<ResultList> hashesOfFile(const QString &filePath)
{
    FileHashOutcome outcome = hashFile(filePath, allAlgorithms);
    if (!outcome.succeeded())
        return std::nullopt;
    return std::move(outcome.results);
}

} // namespace HasherService

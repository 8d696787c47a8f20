#include "Modules/Data/HexViewer/HexViewerModel.h"

#include "Modules/Data/HexViewer/HexDump.h"
#include "Platform/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct HexViewerModel::OpenFile
{
    int fd = -1;
    qint64 size = 0;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Reads up to SIZE bytes at OFFSET; fewer when the file has shrunk.
QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray buffer(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    buffer.truncate(done);
    return buffer;
}

} // namespace

HexViewerModel::HexViewerModel(QObject *parent) : QObject(parent) { }

HexViewerModel::~HexViewerModel() = default;

QString HexViewerModel::failureMessage(const QString &description)
{
    return QStringLiteral("Failed to read file: ") + description;
}

void HexViewerModel::loadFile(const QString &path)
{
    const quint64 generation = ++m_generation;
    m_path = path;
    m_message.clear();
    m_file.reset();
    m_pageOffset = -1;
    m_state = State::loading;
    Q_EMIT stateChanged();

    QPointer<HexViewerModel> self(this);
    const QByteArray encodedPath = QFile::encodeName(path);
    QThreadPool::globalInstance()->start([self, generation, encodedPath] {
        auto file = std::make_shared<OpenFile>();
        const RegularFile::Opened opened = RegularFile::openForReading(encodedPath);
        file->fd = opened.fd;
        file->size = opened.size;
        const QString error = opened.error;
        if (!error.isEmpty())
            file.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, file, error] {
                if (self)
                    self->finishOpen(generation, file, error);
            },
            Qt::QueuedConnection);
    });
}

void HexViewerModel::finishOpen(quint64 generation, std::shared_ptr<OpenFile> file, QString error)
{
    if (generation != m_generation)
        return;
    if (!file) {
        m_message = failureMessage(error);
        m_state = State::message;
    } else if (file->size == 0) {
        m_message = HexDump::emptyFileMessage;
        m_state = State::message;
    } else {
        m_file = std::move(file);
        m_state = State::dump;
    }
    Q_EMIT stateChanged();
}

qint64 HexViewerModel::fileSize() const
{
    return m_file ? m_file->size : 0;
}

qint64 HexViewerModel::rowCount() const
{
    return (fileSize() + HexDump::kBytesPerRow - 1) / HexDump::kBytesPerRow;
}

QByteArray HexViewerModel::rows(qint64 first, qint64 count) const
{
    if (!m_file || first < 0 || count <= 0 || first >= rowCount())
        return {};
    count = std::min(count, rowCount() - first);
    const qint64 offset = first * HexDump::kBytesPerRow;
    const qint64 length = count * HexDump::kBytesPerRow;
    if (m_pageOffset != offset || m_page.size() < std::min(length, m_file->size - offset)) {
        m_page = readAt(m_file->fd, offset, std::min(length, m_file->size - offset));
        m_pageOffset = offset;
    }
    return HexDump::formatLatin1(m_page.constData(), std::min<qsizetype>(m_page.size(), length), offset);
}

QString HexViewerModel::hexOutput() const
{
    switch (m_state) {
    case State::message: return m_message;
    case State::dump: return QString::fromLatin1(rows(0, rowCount()));
    case State::noFile:
    case State::loading: break;
    }
    return QString();
}

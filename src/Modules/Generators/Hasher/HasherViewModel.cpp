#include "Modules/Generators/Hasher/HasherViewModel.h"

#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

using HasherService::Algorithm;

namespace {

QString suffixOf(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::md5:
        return QStringLiteral("md5");
    case Algorithm::sha1:
        return QStringLiteral("sha1");
    case Algorithm::sha256:
        return QStringLiteral("sha256");
    case Algorithm::sha512:
        return QStringLiteral("sha512");
    case Algorithm::crc32:
        return QStringLiteral("crc32");
    }
    return {};
}

QString switchSuffix(Algorithm algorithm)
{
    return QStringLiteral(".selected.") + suffixOf(algorithm);
}

QString resultSuffix(Algorithm algorithm)
{
    return QStringLiteral(".result.") + suffixOf(algorithm);
}

const QString kInputSuffix = QStringLiteral(".input");
const QString kFilePathSuffix = QStringLiteral(".selectedFilePath");

} // namespace

HasherViewModel::HasherViewModel(QString windowID, HasherHost *host, QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // The text is the input again.
        setSelectedFile(std::nullopt);
        UserDefaults::standard().setString(key(kFilePathSuffix), QString());
        calculateHashesFromText();
    });
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (!m_fileRun)
            return;
        const qint64 read = m_fileRun->bytesRead.load(std::memory_order_relaxed);
        if (read != m_bytesRead) {
            m_bytesRead = read;
            Q_EMIT progressChanged();
        }
    });
}

HasherViewModel::~HasherViewModel()
{
    if (m_fileRun)
        m_fileRun->cancel.store(true);
}

QString HasherViewModel::key(const QString &suffix) const
{
    return QStringLiteral("hasher.") + m_windowID + suffix;
}

void HasherViewModel::screenDidAppear()
{
    const QString path = storedFilePath();
    if (!path.isEmpty() && QFileInfo::exists(path))
        setSelectedFile(path);
    m_results.clear();
    for (Algorithm algorithm : HasherService::allAlgorithms)
        if (isEnabled(algorithm))
            m_results.append({HasherService::label(algorithm), storedValue(algorithm)});
    Q_EMIT resultsChanged();
}

void HasherViewModel::screenDidDisappear()
{
    m_debounce.stop();
}

QString HasherViewModel::inputText() const
{
    return UserDefaults::standard().string(key(kInputSuffix)).value_or(QString());
}

void HasherViewModel::setInputText(const QString &text)
{
    if (text == inputText())
        return;
    UserDefaults::standard().setString(key(kInputSuffix), text);
    Q_EMIT inputTextChanged();
    m_debounce.start();
}

bool HasherViewModel::isEnabled(Algorithm algorithm) const
{
    return UserDefaults::standard().boolValue(key(switchSuffix(algorithm)), true);
}

void HasherViewModel::setEnabled(Algorithm algorithm, bool enabled)
{
    if (enabled == isEnabled(algorithm) && UserDefaults::standard().contains(key(switchSuffix(algorithm))))
        return;
    UserDefaults::standard().setBool(key(switchSuffix(algorithm)), enabled);
    Q_EMIT switchesChanged();
    recalculateHashes();
}

QString HasherViewModel::storedValue(Algorithm algorithm) const
{
    return UserDefaults::standard().string(key(resultSuffix(algorithm))).value_or(QString());
}

QString HasherViewModel::storedFilePath() const
{
    return UserDefaults::standard().string(key(kFilePathSuffix)).value_or(QString());
}

void HasherViewModel::setSelectedFile(const std::optional<QString> &path)
{
    if (m_selectedFile == path)
        return;
    m_selectedFile = path;
    Q_EMIT selectedFileChanged();
}

void HasherViewModel::selectFile(const QString &path)
{
    // A pending text computation would take the file away again.
    m_debounce.stop();
    setSelectedFile(path);
    UserDefaults::standard().setString(key(kFilePathSuffix), path);
    calculateHashesFromFile(path);
}

std::vector<Algorithm> HasherViewModel::enabledAlgorithms() const
{
    std::vector<Algorithm> wanted;
    for (Algorithm algorithm : HasherService::allAlgorithms)
        if (isEnabled(algorithm))
            wanted.push_back(algorithm);
    return wanted;
}

void HasherViewModel::recalculateHashes()
{
    if (m_selectedFile)
        calculateHashesFromFile(*m_selectedFile);
    else
        calculateHashesFromText();
}

void HasherViewModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void HasherViewModel::stopFileRun()
{
    if (!m_fileRun)
        return;
    m_fileRun->cancel.store(true);
    m_fileRun.reset();
    m_progressTimer.stop();
    Q_EMIT busyChanged();
}

void HasherViewModel::cancel()
{
    if (!m_fileRun)
        return;
    // The cancelled run's result, should it still arrive, is stale.
    ++m_generation;
    stopFileRun();
}

void HasherViewModel::calculateHashesFromText()
{
    stopFileRun();
    setError(QString());
    const quint64 generation = ++m_generation;
    const QByteArray bytes = inputText().toUtf8();
    const std::vector<Algorithm> wanted = enabledAlgorithms();
    QPointer<HasherViewModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, bytes, wanted] {
        HasherService::ResultList kept;
        for (Algorithm algorithm : wanted)
            kept.append({HasherService::label(algorithm), HasherService::hash(bytes, algorithm)});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, kept] {
                if (self)
                    self->apply(generation, kept);
            },
            Qt::QueuedConnection);
    });
}

void HasherViewModel::calculateHashesFromFile(const QString &path)
{
    stopFileRun();
    setError(QString());
    const quint64 generation = ++m_generation;
    const std::vector<Algorithm> wanted = enabledAlgorithms();
    auto run = std::make_shared<FileRun>();
    m_fileRun = run;
    m_bytesRead = 0;
    m_fileSize = QFileInfo(path).size();
    m_progressTimer.start();
    Q_EMIT busyChanged();
    Q_EMIT progressChanged();
    QPointer<HasherViewModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, path, wanted, run] {
        HasherService::FileHashOptions options;
        options.cancel = &run->cancel;
        options.bytesRead = &run->bytesRead;
        HasherService::FileHashOutcome outcome = HasherService::hashFile(path, wanted, options);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, path, outcome = std::move(outcome)] {
                if (!self || self->m_generation != generation || outcome.cancelled)
                    return;
                self->m_fileRun.reset();
                self->m_progressTimer.stop();
                self->m_bytesRead = outcome.size;
                Q_EMIT self->busyChanged();
                if (!outcome.error.isEmpty()) {
                    // Never a partial digest: the shown values stay those of the last input.
                    self->setError(QStringLiteral("Could not read \u201c%1\u201d: %2")
                                       .arg(QFileInfo(path).fileName(), outcome.error));
                    return;
                }
                self->apply(generation, outcome.results);
            },
            Qt::QueuedConnection);
    });
}

void HasherViewModel::apply(quint64 generation, const HasherService::ResultList &results)
{
    if (generation != m_generation)
        return;
    m_results.clear();
    for (const HasherService::HashResult &result : results) {
        const auto algorithm = HasherService::algorithmForLabel(result.label);
        // Only pairs whose switch is on are shown or kept.
        if (!algorithm || !isEnabled(*algorithm))
            continue;
        m_results.append(result);
        UserDefaults::standard().setString(key(resultSuffix(*algorithm)), result.value);
    }
    Q_EMIT resultsChanged();
}

void HasherViewModel::copy(const QString &label)
{
    for (const HasherService::HashResult &result : m_results)
        if (result.label == label && m_host)
            m_host->copyToClipboard(result.value);
}

#pragma once
// Input files for benchmarks, shared with bench/beside.py so that a benchmark and an outside
// program read the same bytes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace bench_support {

// The file a benchmark reads: $BRINDLEX_BENCH_INPUT when set (beside.py sets it), else the
// gen-data output for KIND and SIZE_MB, generated once into the cache folder that beside.py also
// uses ($BRINDLEX_BENCH_CACHE, default <temp>/brindlex-bench-data). Empty when it cannot be made.
inline QString inputFile(const QString &kind, const QString &sizeMB, const QString &extension)
{
    if (const QString given = qEnvironmentVariable("BRINDLEX_BENCH_INPUT"); !given.isEmpty())
        return given;
    QString cache = qEnvironmentVariable("BRINDLEX_BENCH_CACHE");
    if (cache.isEmpty())
        cache = QDir::tempPath() + QStringLiteral("/brindlex-bench-data");
    const QString file = cache + u'/' + kind + u'-' + sizeMB + u'.' + extension;
    if (QFileInfo::exists(file))
        return file;
    QDir().mkpath(cache);
    // Written under a temporary name first, so an interrupted run leaves no half file.
    const QString partial = file + QStringLiteral(".partial");
    const int status = QProcess::execute(QStringLiteral(BRINDLEX_GEN_DATA), {kind, sizeMB, partial});
    if (status != 0 || !QFile::rename(partial, file)) {
        QFile::remove(partial);
        return {};
    }
    return file;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace bench_support

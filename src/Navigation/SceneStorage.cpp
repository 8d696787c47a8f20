#include "Navigation/SceneStorage.h"

#include "Platform/AtomicFile.h"
#include "Platform/StorageLocations.h"
#include "Registry/WindowIdentifier.h"

#include <QFile>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SceneStorage {

namespace {
constexpr qint64 kMaximumFileSize = 1024 * 1024;
} // namespace

QString filePath()
{
    return StorageLocations::stateDirectory() + QStringLiteral("/brindlex/scene-storage.json");
}

QByteArray encode(const std::vector<WindowState> &windows)
{
    QJsonArray list;
    for (const WindowState &window : windows) {
        QJsonObject entry;
        entry.insert(QStringLiteral("windowID"), window.windowID);
        entry.insert(QStringLiteral("geometry"), QString::fromLatin1(window.geometry.toBase64()));
        list.append(entry);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("windows"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::vector<WindowState> decode(const QByteArray &bytes, QString *problem)
{
    std::vector<WindowState> windows;
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = why;
        return std::vector<WindowState>();
    };
    if (bytes.size() > kMaximumFileSize)
        return fail(QStringLiteral("it is too large"));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("it is damaged"));
    const QJsonValue listValue = document.object().value(QStringLiteral("windows"));
    if (!listValue.isArray())
        return fail(QStringLiteral("it holds no list of windows"));
    const QJsonArray list = listValue.toArray();
    int dropped = 0;
    for (const QJsonValue &value : list) {
        if (static_cast<int>(windows.size()) >= maximumWindows)
            break;
        const QJsonObject entry = value.toObject();
        const QJsonValue id = entry.value(QStringLiteral("windowID"));
        // Identifiers become file names and keys: "../x" must never reach them.
        if (!id.isString() || !WindowIdentifier::isValid(id.toString())) {
            ++dropped;
            continue;
        }
        WindowState state;
        state.windowID = id.toString();
        state.geometry
            = QByteArray::fromBase64(entry.value(QStringLiteral("geometry")).toString().toLatin1());
        windows.push_back(state);
    }
    if (dropped > 0 && problem)
        *problem = QStringLiteral("%1 of its windows could not be read").arg(dropped);
    return windows;
}

std::vector<WindowState> load(QString *problem)
{
    QFile file(filePath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
        return {};
    }
    return decode(file.read(kMaximumFileSize + 1), problem);
}

bool save(const std::vector<WindowState> &windows)
{
    if (!StorageLocations::ensureDirectory(StorageLocations::stateDirectory()
                                           + QStringLiteral("/brindlex")))
        return false;
    if (const auto error = AtomicFile::write(filePath(), encode(windows), AtomicFile::ownerOnly())) {
        qWarning().noquote() << error->description;
        return false;
    }
    return true;
}

} // namespace SceneStorage

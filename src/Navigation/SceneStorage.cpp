#include "Navigation/SceneStorage.h"

#include "Platform/StorageLocations.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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

std::vector<WindowState> decode(const QByteArray &bytes)
{
    std::vector<WindowState> windows;
    if (bytes.size() > kMaximumFileSize)
        return windows;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return windows;
    const QJsonArray list = document.object().value(QStringLiteral("windows")).toArray();
    for (const QJsonValue &value : list) {
        if (static_cast<int>(windows.size()) >= maximumWindows)
            break;
        const QJsonObject entry = value.toObject();
        const QJsonValue id = entry.value(QStringLiteral("windowID"));
        if (!id.isString())
            continue;
        WindowState state;
        state.windowID = id.toString();
        state.geometry
            = QByteArray::fromBase64(entry.value(QStringLiteral("geometry")).toString().toLatin1());
        windows.push_back(state);
    }
    return windows;
}

std::vector<WindowState> load()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.read(kMaximumFileSize + 1));
}

bool save(const std::vector<WindowState> &windows)
{
    if (!StorageLocations::ensureDirectory(StorageLocations::stateDirectory()
                                           + QStringLiteral("/brindlex")))
        return false;
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encode(windows));
    return file.commit();
}

} // namespace SceneStorage

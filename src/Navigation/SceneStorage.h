#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The windows to bring back at the next launch, standing in for per-window scene storage: each
// main window's identifier (so its tools find their state again) and its geometry. Kept in
// <state>/brindlex/scene-storage.json, written atomically, owner-only; a damaged file restores
// nothing. Only identifiers of the window-identifier form are taken: they name files and keys.
namespace SceneStorage {

struct WindowState
{
    QString windowID;
    QByteArray geometry; // QWidget::saveGeometry()

    friend bool operator==(const WindowState &, const WindowState &) = default;
};

inline constexpr int maximumWindows = 64;

[[nodiscard]] QString filePath();
// PROBLEM, when given, says why a file that exists gave no windows or dropped some.
[[nodiscard]] std::vector<WindowState> load(QString *problem = nullptr);
bool save(const std::vector<WindowState> &windows);

// The file format, exposed for tests.
[[nodiscard]] QByteArray encode(const std::vector<WindowState> &windows);
[[nodiscard]] std::vector<WindowState> decode(const QByteArray &bytes, QString *problem = nullptr);

} // namespace SceneStorage

#pragma once

#include <QString>

// Where Brindlex keeps its files on Linux. The XDG base folders stand in for the platform's
// Application Support, preferences and diagnostics folders; each is read from the environment
// on every call so tests can point them at temporary folders.
namespace StorageLocations {

// "com.morvatel.brindlex": names the storage folder, the defaults folder and the keychain service.
[[nodiscard]] QString bundleIdentifier();

// $XDG_DATA_HOME or ~/.local/share: stands for Application Support.
[[nodiscard]] QString applicationSupportDirectory();
// $XDG_CONFIG_HOME or ~/.config.
[[nodiscard]] QString configDirectory();
// $XDG_STATE_HOME or ~/.local/state.
[[nodiscard]] QString stateDirectory();
// $XDG_CACHE_HOME or ~/.cache.
[[nodiscard]] QString cacheDirectory();

// The user-defaults file: <config>/com.morvatel.brindlex/defaults.json.
[[nodiscard]] QString userDefaultsFile();
// Crash reports of this application: <state>/brindlex/crash-reports.
[[nodiscard]] QString crashReportsDirectory();

// Creates DIR with missing parents; false when it does not exist afterwards.
bool ensureDirectory(const QString &dir);

} // namespace StorageLocations

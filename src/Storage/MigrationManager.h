#pragma once

#include <QString>

class UserDefaults;

// Copies the state that earlier versions kept once for the whole application (global keys such
// as "regex.pattern", files such as "jsonEditor.txt") into the window-scoped keys and files of
// the first window that becomes active. Runs once per installation, guarded by the Boolean
// "brindlex.migrations.v1"; old state is never changed (except secrets, a JWT token and an
// IndexNow key, which move into the window's key of the owner-only defaults file instead of
// being kept twice) and existing targets are never overwritten, so an interrupted run can
// simply run again. Main thread.
namespace MigrationManager {

inline constexpr auto kFlagKey = "brindlex.migrations.v1";

void migrateIfNeeded(const QString &windowID, UserDefaults &defaults);

} // namespace MigrationManager

#pragma once

#include "Platform/ScriptEngine.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Small pieces the four script services share.
namespace script_service {

// How long one call into a library may run before the engine stops it, so that a pathological
// input cannot hold up a caller that waits for the answer.
inline constexpr std::chrono::milliseconds kDefaultTimeLimit {10000};

// The first of PATHS (resource paths such as ":/scripts/x.js" or file paths) that exists.
[[nodiscard]] std::optional<QString> firstExisting(const QStringList &paths);

// The text a failed script step reports: String(thrown value) for what the script threw, the
// engine's own sentence for everything else (time limit, memory, missing engine).
[[nodiscard]] QString failureText(const ScriptError &error);

// True when an evaluateResource() failure came from reading the file, not from running it.
[[nodiscard]] bool isReadFailure(const ScriptError &error);

[[nodiscard]] ScriptEngine::Options engineOptions(std::chrono::milliseconds timeLimit);

} // namespace script_service

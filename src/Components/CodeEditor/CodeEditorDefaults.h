#pragma once

class SerialQueue;

// The two process-wide serial queues every code editor shares: visible-range colouring on
// "com.brindlex.codeeditor.highlighting" (user-initiated) and document-cache builds on
// "com.brindlex.codeeditor.cache" (utility). Each is created on first use and lives for the
// rest of the process.
namespace CodeEditorDefaults {
[[nodiscard]] SerialQueue &highlightingQueue();
[[nodiscard]] SerialQueue &cacheQueue();
} // namespace CodeEditorDefaults

// Global jsonc: the whole jsonc-parser API (parse with an errors array, printParseErrorCode,
// parseTree, visit, format, modify, applyEdits...).
export * from 'jsonc-parser';

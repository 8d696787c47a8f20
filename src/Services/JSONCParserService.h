#pragma once

#include "Services/ScriptServiceSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class ScriptEngine;

// Why the JSON-with-comments parser could not be loaded. description() is the user's text.
struct JSONCParserError
{
    enum class Kind { ModuleLoadFailed, ScriptMissing };
    Kind kind = Kind::ModuleLoadFailed;
    QString text; // for ModuleLoadFailed

    [[nodiscard]] QString description() const;
};

// Reports the first error of a JSON or JSON-with-comments text with the jsonc-parser library,
// run in a private script context on the serial queue "com.brindlex.jsoncparser". One shared
// instance serves the JSON editor's validation; calls from any thread wait for the script.
//
// The library is loaded through a small CommonJS loader at the first call and loaded again at
// the next call after a failed load. Modules share one global scope with a `require` that
// resolves "./x" and "impl/x". The application ships the library as one bundle, the "main"
// module, whose exports are the global the bundle defines.
class JSONCParserService final
{
public:
    struct ParseErrorInfo
    {
        QString message; // shown to the user
        int offset = 0; // UTF-16 code units from the start of the text
        int code = 0; // the parser's error code; 0 when the parser threw

        friend bool operator==(const ParseErrorInfo &, const ParseErrorInfo &) = default;
    };

    // One module of the library: its identifier ("impl/scanner", "main"), where its file may
    // be (the first that exists is used) and, for a bundle that defines a global instead of
    // filling module.exports, the name of that global.
    struct Module
    {
        QString id;
        QStringList candidates;
        QString exportsGlobal;
    };

    struct Configuration
    {
        QList<Module> libraryModules; // loaded first, in this order
        Module main;
        std::chrono::milliseconds timeLimit = script_service::kDefaultTimeLimit;
    };

    // The bundled library (":/scripts/jsonc-parser.js", global `jsonc`).
    [[nodiscard]] static Configuration bundledConfiguration();

    [[nodiscard]] static JSONCParserService &shared();

    explicit JSONCParserService(Configuration configuration = bundledConfiguration());
    ~JSONCParserService();
    JSONCParserService(const JSONCParserService &) = delete;
    JSONCParserService &operator=(const JSONCParserService &) = delete;

    // The first error of TEXT, or nothing when it is valid. A failed load comes back as an
    // error at offset 0 with code 0 whose message says what went wrong.
    [[nodiscard]] std::optional<ParseErrorInfo> firstError(const QString &text);

    // The fixed text of the parser's codes 1 to 16; FALLBACK for any other code.
    [[nodiscard]] static QString friendlyMessage(int code, const QString &fallback);

    // Removes one leading "./" from a module identifier.
    [[nodiscard]] static QString normalizeModuleId(const QString &id);

    static constexpr const char *kQueueLabel = "com.brindlex.jsoncparser";

private:
    std::optional<JSONCParserError> loadIfNeeded();
    std::optional<JSONCParserError> loadModule(const QString &path, const Module &module);

    const Configuration m_configuration;
    std::mutex m_mutex; // one operation at a time, load included
    std::unique_ptr<ScriptEngine> m_context;
    bool m_isLoaded = false;
};

#pragma once

#include "Services/ScriptServiceSupport.h"
#include "Services/ServiceResult.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class ScriptEngine;

// Why a repair failed. description() is the user's text.
struct JSONRepairError
{
    enum class Kind {
        ExecutionFailed, // the library rejected the text (or the call was stopped)
        ScriptMissing,
        FunctionMissing,
        ReadFailed, // the library file could not be read
    };
    Kind kind = Kind::ExecutionFailed;
    QString text; // for ExecutionFailed and ReadFailed

    [[nodiscard]] QString description() const;
};

// Turns a text that is not valid JSON into valid JSON with the jsonrepair library, run in a
// private script context on the serial queue "com.brindlex.jsonrepair". One shared instance;
// calls from any thread wait for the script. The library is loaded at the first call and again
// after a load that could not read it.
class JSONRepairService final
{
public:
    struct Configuration
    {
        QStringList scriptCandidates; // the first that exists is the library
        std::chrono::milliseconds timeLimit = script_service::kDefaultTimeLimit;
    };

    struct RepairCheck
    {
        bool repairable = false;
        std::optional<QString> errorMessage; // nothing on success
    };

    [[nodiscard]] static Configuration bundledConfiguration();
    [[nodiscard]] static JSONRepairService &shared();

    explicit JSONRepairService(Configuration configuration = bundledConfiguration());
    ~JSONRepairService();
    JSONRepairService(const JSONRepairService &) = delete;
    JSONRepairService &operator=(const JSONRepairService &) = delete;

    [[nodiscard]] ServiceResult<QString, JSONRepairError> repair(const QString &text);
    // Runs the whole repair and keeps only whether it worked.
    [[nodiscard]] RepairCheck canRepair(const QString &text);

    static constexpr const char *kQueueLabel = "com.brindlex.jsonrepair";

private:
    std::optional<JSONRepairError> loadIfNeeded();
    ServiceResult<QString, JSONRepairError> repairUnlocked(const QString &text);

    const Configuration m_configuration;
    std::mutex m_mutex;
    std::unique_ptr<ScriptEngine> m_context;
    bool m_isLoaded = false;
};

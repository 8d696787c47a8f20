#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failed workspace operation. The description is the text shown to the user: one of the three
// fixed texts, or the description of a file error.
struct WorkspaceError
{
    enum class Kind { InvalidID, EmptyName, NotFound, File };

    Kind kind = Kind::File;
    QString description;

    [[nodiscard]] static WorkspaceError invalidID()
    {
        return {Kind::InvalidID, QStringLiteral("Invalid workspace ID.")};
    }
    [[nodiscard]] static WorkspaceError emptyName()
    {
        return {Kind::EmptyName, QStringLiteral("Workspace name cannot be empty.")};
    }
    [[nodiscard]] static WorkspaceError notFound()
    {
        return {Kind::NotFound, QStringLiteral("Workspace not found.")};
    }
    [[nodiscard]] static WorkspaceError file(QString description)
    {
        return {Kind::File, std::move(description)};
    }
};

// The value of a workspace operation, or its error.
template<typename T>
class [[nodiscard]] WorkspaceResult
{
public:
    WorkspaceResult(T value) : m_value(std::move(value)) {}
    WorkspaceResult(WorkspaceError error) : m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T &value() const { return *m_value; }
    [[nodiscard]] const WorkspaceError &error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<WorkspaceError> m_error;
};

template<>
class [[nodiscard]] WorkspaceResult<void>
{
public:
    WorkspaceResult() = default;
    WorkspaceResult(WorkspaceError error) : m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const WorkspaceError &error() const { return *m_error; }

private:
    std::optional<WorkspaceError> m_error;
};

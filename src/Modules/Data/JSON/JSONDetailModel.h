#pragma once

#include "Modules/Data/JSON/JSONDetailEntry.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The drafts of the inspector panel: one per value type, taken from the inspected entry, with
// the rules that decide when Save is possible. It produces no JSON text: strings leave it as
// plain text, numbers as doubles, booleans as flags, through the host's save actions. Owned by
// the panel; main thread.
class JSONInspectorModel final : public QObject
{
    Q_OBJECT

public:
    // The value types the panel edits, in the type control's order.
    enum class ValueType { string, number, boolean, null };
    // "String", "Number", "Bool", "Null".
    [[nodiscard]] static QString rawValue(ValueType type);
    [[nodiscard]] static std::optional<ValueType> valueType(const QString &rawValue);

    struct Actions
    {
        std::function<void(const JSONInspectorEntry &, const QString &)> saveString;
        std::function<void(const JSONInspectorEntry &, double)> saveNumber;
        std::function<void(const JSONInspectorEntry &, bool)> saveBool;
        std::function<void(const JSONInspectorEntry &)> saveNull;
    };

    explicit JSONInspectorModel(JSONInspectorEntry entry, Actions actions, QObject *parent = nullptr);
    ~JSONInspectorModel() override;

    [[nodiscard]] const JSONInspectorEntry &entry() const { return m_entry; }
    // A new entry: another node resets every draft and the saving state; the same node rebuilt
    // after a save keeps them.
    void setEntry(const JSONInspectorEntry &entry);

    [[nodiscard]] const QString &primitiveValue() const { return m_primitiveValue; }
    void setPrimitiveValue(const QString &value);
    [[nodiscard]] ValueType selectedType() const { return m_selectedType; }
    void setSelectedType(ValueType type);
    [[nodiscard]] std::optional<double> numberDraft() const { return m_numberDraft; }
    void setNumberDraft(std::optional<double> value);
    [[nodiscard]] bool boolDraft() const { return m_boolDraft; }
    void setBoolDraft(bool value);
    [[nodiscard]] bool isSaving() const { return m_isSaving; }

    // The type matching the entry's JSON type (string for containers and unknown values).
    [[nodiscard]] ValueType inferredType() const;
    // The value as the user edits it: a string's unescaped content, else its source text.
    [[nodiscard]] QString decodedPrimitiveValue() const;

    [[nodiscard]] bool canSaveStringValue() const;
    [[nodiscard]] bool canSaveNumberValue() const;
    [[nodiscard]] bool canSaveBoolValue() const;
    [[nodiscard]] bool canSaveNullValue() const;
    // The flag of the selected type.
    [[nodiscard]] bool canSave() const;
    // Saves the selected type's draft when its flag allows.
    void save();

    // The whole text read as one double with the C locale's rules (decimal or hexadecimal);
    // nothing for empty text, leading white space or anything left over.
    [[nodiscard]] static std::optional<double> readNumber(const QString &text);

    void syncDraftValues();

Q_SIGNALS:
    // Any draft, the selected type, the saving state or the entry changed.
    void changed();

private:
    void syncDraftForSelectedType();
    void finishSave();

    JSONInspectorEntry m_entry;
    Actions m_actions;
    QString m_primitiveValue;
    ValueType m_selectedType = ValueType::string;
    std::optional<double> m_numberDraft;
    bool m_boolDraft = false;
    bool m_isSaving = false;
    quint64 m_saveGeneration = 0;
};

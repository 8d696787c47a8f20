#include "Modules/Data/JSON/JSONDetailModel.h"

#include "Modules/Data/JSON/JSONTreeSourceParser.h"

#include <QTimer>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

QString JSONInspectorModel::rawValue(ValueType type)
{
    switch (type) {
    case ValueType::string: return QStringLiteral("String");
    case ValueType::number: return QStringLiteral("Number");
    case ValueType::boolean: return QStringLiteral("Bool");
    case ValueType::null: return QStringLiteral("Null");
    }
    return {};
}

std::optional<JSONInspectorModel::ValueType> JSONInspectorModel::valueType(const QString &raw)
{
    for (ValueType type : {ValueType::string, ValueType::number, ValueType::boolean, ValueType::null}) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

JSONInspectorModel::JSONInspectorModel(JSONInspectorEntry entry, Actions actions, QObject *parent)
    : QObject(parent), m_entry(std::move(entry)), m_actions(std::move(actions))
{
    syncDraftValues();
}

JSONInspectorModel::~JSONInspectorModel() = default;

void JSONInspectorModel::setEntry(const JSONInspectorEntry &entry)
{
    const bool otherNode = entry.id != m_entry.id;
    m_entry = entry;
    if (otherNode) {
        ++m_saveGeneration;
        m_isSaving = false;
        syncDraftValues();
    }
    Q_EMIT changed();
}

void JSONInspectorModel::setPrimitiveValue(const QString &value)
{
    if (m_primitiveValue == value)
        return;
    m_primitiveValue = value;
    Q_EMIT changed();
}

void JSONInspectorModel::setSelectedType(ValueType type)
{
    if (m_selectedType == type)
        return;
    m_selectedType = type;
    syncDraftForSelectedType();
    Q_EMIT changed();
}

void JSONInspectorModel::setNumberDraft(std::optional<double> value)
{
    if (m_numberDraft == value)
        return;
    m_numberDraft = value;
    Q_EMIT changed();
}

void JSONInspectorModel::setBoolDraft(bool value)
{
    if (m_boolDraft == value)
        return;
    m_boolDraft = value;
    Q_EMIT changed();
}

JSONInspectorModel::ValueType JSONInspectorModel::inferredType() const
{
    if (m_entry.type == u"number")
        return ValueType::number;
    if (m_entry.type == u"boolean")
        return ValueType::boolean;
    if (m_entry.type == u"null")
        return ValueType::null;
    return ValueType::string;
}

QString JSONInspectorModel::decodedPrimitiveValue() const
{
    const QString full = m_entry.fullValueText.value_or(QString());
    if (m_entry.type == u"string") {
        if (const auto decoded = JSONTreeSourceParser::decodeStringLiteral(full))
            return *decoded;
    }
    return full;
}

void JSONInspectorModel::syncDraftValues()
{
    const QString decoded = decodedPrimitiveValue();
    m_primitiveValue = decoded;
    const ValueType inferred = inferredType();
    m_numberDraft = readNumber(decoded);
    m_boolDraft = decoded == u"true";
    if (m_selectedType != inferred) {
        m_selectedType = inferred;
        syncDraftForSelectedType();
    }
    Q_EMIT changed();
}

void JSONInspectorModel::syncDraftForSelectedType()
{
    switch (m_selectedType) {
    case ValueType::boolean:
        m_boolDraft = m_primitiveValue == u"true";
        break;
    case ValueType::number:
        if (!m_numberDraft)
            m_numberDraft = readNumber(m_primitiveValue);
        break;
    case ValueType::string:
    case ValueType::null:
        break;
    }
}

bool JSONInspectorModel::canSaveStringValue() const
{
    if (m_selectedType != ValueType::string || m_entry.hasChildren)
        return false;
    return m_selectedType != inferredType() || m_primitiveValue != decodedPrimitiveValue();
}

bool JSONInspectorModel::canSaveNumberValue() const
{
    if (m_selectedType != ValueType::number || m_entry.hasChildren || !m_numberDraft)
        return false;
    // Infinity and not-a-number have no JSON text.
    if (!std::isfinite(*m_numberDraft))
        return false;
    const auto current = readNumber(decodedPrimitiveValue());
    return m_selectedType != inferredType() || !current || *m_numberDraft != *current;
}

bool JSONInspectorModel::canSaveBoolValue() const
{
    if (m_selectedType != ValueType::boolean || m_entry.hasChildren)
        return false;
    return m_selectedType != inferredType() || m_boolDraft != (decodedPrimitiveValue() == u"true");
}

bool JSONInspectorModel::canSaveNullValue() const
{
    if (m_selectedType != ValueType::null || m_entry.hasChildren)
        return false;
    return inferredType() != ValueType::null;
}

bool JSONInspectorModel::canSave() const
{
    switch (m_selectedType) {
    case ValueType::string: return canSaveStringValue();
    case ValueType::number: return canSaveNumberValue();
    case ValueType::boolean: return canSaveBoolValue();
    case ValueType::null: return canSaveNullValue();
    }
    return false;
}

void JSONInspectorModel::save()
{
    if (m_isSaving || !canSave())
        return;
    m_isSaving = true;
    const quint64 generation = ++m_saveGeneration;
    Q_EMIT changed();
    const JSONInspectorEntry entry = m_entry;
    switch (m_selectedType) {
    case ValueType::string:
        if (m_actions.saveString)
            m_actions.saveString(entry, m_primitiveValue);
        break;
    case ValueType::number:
        if (m_actions.saveNumber)
            m_actions.saveNumber(entry, *m_numberDraft);
        break;
    case ValueType::boolean:
        if (m_actions.saveBool)
            m_actions.saveBool(entry, m_boolDraft);
        break;
    case ValueType::null:
        if (m_actions.saveNull)
            m_actions.saveNull(entry);
        break;
    }
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_saveGeneration && m_isSaving) {
            m_isSaving = false;
            Q_EMIT changed();
        }
    });
}

std::optional<double> JSONInspectorModel::readNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const char16_t first = text.front().unicode();
    if (first == u' ' || first == u'\t' || first == u'\n' || first == u'\v' || first == u'\f'
        || first == u'\r')
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

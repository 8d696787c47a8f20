#include "Modules/Data/Converter/YAMLDecoderBridge.h"

#include "Modules/Data/Converter/ConverterLimits.h"
#include "Modules/Data/Converter/JSONEncoderBridge.h"
#include "Modules/Data/Converter/YAMLScalarResolver.h"

#include <yaml.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

ConversionError yamlError(const QString &message)
{
    return ConversionError {QStringLiteral("YAMLDecoderBridge"), 2, message};
}

QString markText(const yaml_mark_t &mark)
{
    return QStringLiteral(" at line %1, column %2").arg(mark.line + 1).arg(mark.column + 1);
}

// A compact one-line form of a value, for mappings and sequences used as mapping keys.
void printCompact(const DataValue &value, std::string &out)
{
    switch (value.kind()) {
    case DataValue::Kind::Object: {
        out += '{';
        bool first = true;
        for (const auto &[key, item] : value.object()) {
            if (!first)
                out += ", ";
            first = false;
            out += key;
            out += ": ";
            printCompact(item, out);
        }
        out += '}';
        break;
    }
    case DataValue::Kind::Array: {
        out += '[';
        bool first = true;
        for (const auto &item : value.array()) {
            if (!first)
                out += ", ";
            first = false;
            printCompact(item, out);
        }
        out += ']';
        break;
    }
    case DataValue::Kind::String:
        out += value.string();
        break;
    case DataValue::Kind::Integer:
        out += DataText::decimal(value.integer());
        break;
    case DataValue::Kind::WideInteger:
        out += value.wideDigits();
        break;
    case DataValue::Kind::Floating:
        out += DataText::roundTrip(value.floating());
        break;
    case DataValue::Kind::Boolean:
        out += value.boolean() ? "true" : "false";
        break;
    case DataValue::Kind::Null:
        out += "null";
        break;
    case DataValue::Kind::Date:
        out += DataText::dateText(value.date());
        break;
    case DataValue::Kind::Binary:
        out += DataText::byteCountText(value.binary());
        break;
    }
}

// What one composed node leaves behind: its value, and for a scalar its text as written (a
// scalar key gives that text whatever its type).
struct Composed
{
    DataValue value;
    bool isScalar = false;
    std::string scalarText;
    std::uint64_t size = 1; // values in the subtree, to charge alias expansion
    std::uint64_t bytes = sizeof(DataValue); // about what the expanded subtree takes in memory
    // Identity of a scalar key for the duplicate-key check: its tag and its text.
    YAMLScalarResolver::Tag tag = YAMLScalarResolver::Tag::str;
};

class Composer
{
public:
    explicit Composer(std::string_view text)
        : m_budget(std::max<std::uint64_t>(10'000'000, text.size() * 2)),
          m_aliasBytesBudget(std::max<std::uint64_t>(kAliasBytesAllowance, text.size() * 2))
    {
        yaml_parser_initialize(&m_parser);
        yaml_parser_set_input_string(
            &m_parser, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    }
    ~Composer()
    {
        if (m_hasEvent)
            yaml_event_delete(&m_event);
        yaml_parser_delete(&m_parser);
    }

    ConversionResult<DataValue> run()
    {
        if (!next() || m_event.type != YAML_STREAM_START_EVENT)
            return failure();
        if (!next())
            return failure();
        if (m_event.type == YAML_STREAM_END_EVENT)
            return ConversionError {QStringLiteral("YAMLDecoderBridge"), 1,
                                    QStringLiteral("Failed to parse YAML")};
        if (m_event.type != YAML_DOCUMENT_START_EVENT)
            return failure();
        if (!next())
            return failure();
        auto root = compose(0);
        if (!root)
            return root.error();
        if (!next() || m_event.type != YAML_DOCUMENT_END_EVENT)
            return failure();
        if (!next())
            return failure();
        if (m_event.type == YAML_DOCUMENT_START_EVENT)
            return yamlError(QStringLiteral("The YAML text holds more than one document")
                             + markText(m_event.start_mark) + QLatin1Char('.'));
        if (m_event.type != YAML_STREAM_END_EVENT)
            return failure();
        return std::move(root.value().value);
    }

private:
    bool next()
    {
        if (m_hasEvent) {
            yaml_event_delete(&m_event);
            m_hasEvent = false;
        }
        if (!yaml_parser_parse(&m_parser, &m_event))
            return false;
        m_hasEvent = true;
        return true;
    }

    ConversionError failure()
    {
        if (m_parser.error != YAML_NO_ERROR) {
            QString message = QStringLiteral("YAML syntax error") + markText(m_parser.problem_mark)
                + QStringLiteral(": ")
                + QString::fromUtf8(m_parser.problem ? m_parser.problem : "unknown problem");
            if (m_parser.context)
                message += QStringLiteral(" (") + QString::fromUtf8(m_parser.context)
                    + QLatin1Char(')');
            return yamlError(message);
        }
        return yamlError(QStringLiteral("Unexpected YAML structure") + markText(m_event.start_mark)
                         + QLatin1Char('.'));
    }

    // What aliases may add, in bytes: a few megabytes, or more for a long text.
    static constexpr std::uint64_t kAliasBytesAllowance = 8 << 20;

    bool chargeAlias(std::uint64_t bytes)
    {
        if (bytes > m_aliasBytesBudget)
            return false;
        m_aliasBytesBudget -= bytes;
        return true;
    }

    bool charge(std::uint64_t values)
    {
        if (values > m_budget)
            return false;
        m_budget -= values;
        return true;
    }

    std::string anchorOf(const yaml_char_t *anchor)
    {
        return anchor ? std::string(reinterpret_cast<const char *>(anchor)) : std::string();
    }

    // Composes the node whose first event is the current one; leaves its last event current.
    ConversionResult<Composed> compose(int depth)
    {
        if (depth > kConverterMaxDepth)
            return yamlError(QStringLiteral("The YAML document is nested too deeply")
                             + markText(m_event.start_mark) + QLatin1Char('.'));
        switch (m_event.type) {
        case YAML_ALIAS_EVENT: {
            const std::string name = anchorOf(m_event.data.alias.anchor);
            auto it = m_anchors.find(name);
            if (it == m_anchors.end())
                return yamlError(QStringLiteral("The alias *") + QString::fromStdString(name)
                                 + QStringLiteral(" names no anchor") + markText(m_event.start_mark)
                                 + QLatin1Char('.'));
            if (!charge(it->second.size) || !chargeAlias(it->second.bytes))
                return tooLarge();
            return it->second;
        }
        case YAML_SCALAR_EVENT: {
            if (!charge(1))
                return tooLarge();
            Composed node;
            node.isScalar = true;
            node.scalarText.assign(reinterpret_cast<const char *>(m_event.data.scalar.value),
                                   m_event.data.scalar.length);
            node.bytes += node.scalarText.size();
            const bool plain = m_event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
            using YAMLScalarResolver::Tag;
            Tag tag = Tag::str;
            if (m_event.data.scalar.tag)
                tag = YAMLScalarResolver::fromTagName(
                    reinterpret_cast<const char *>(m_event.data.scalar.tag));
            else if (plain)
                tag = YAMLScalarResolver::resolvePlain(node.scalarText);
            node.tag = tag;
            auto constructed = YAMLScalarResolver::construct(tag, node.scalarText, plain);
            node.value = constructed ? std::move(*constructed) : DataValue(node.scalarText);
            remember(anchorOf(m_event.data.scalar.anchor), node);
            return node;
        }
        case YAML_SEQUENCE_START_EVENT: {
            if (!charge(1))
                return tooLarge();
            const std::string anchor = anchorOf(m_event.data.sequence_start.anchor);
            DataArray items;
            std::uint64_t size = 1;
            std::uint64_t bytes = sizeof(DataValue);
            while (true) {
                if (!next())
                    return failure();
                if (m_event.type == YAML_SEQUENCE_END_EVENT)
                    break;
                auto item = compose(depth + 1);
                if (!item)
                    return item.error();
                size += item.value().size;
                bytes += item.value().bytes;
                items.push_back(std::move(item.value().value));
            }
            Composed node;
            node.value = std::move(items);
            node.size = size;
            node.bytes = bytes;
            remember(anchor, node);
            return node;
        }
        case YAML_MAPPING_START_EVENT: {
            if (!charge(1))
                return tooLarge();
            const std::string anchor = anchorOf(m_event.data.mapping_start.anchor);
            DataObject object;
            std::uint64_t size = 1;
            std::uint64_t bytes = sizeof(DataValue);
            // Scalar keys seen, by tag and text: a key repeated in one mapping is an error.
            std::unordered_set<std::string> seen;
            while (true) {
                if (!next())
                    return failure();
                if (m_event.type == YAML_MAPPING_END_EVENT)
                    break;
                const yaml_mark_t keyMark = m_event.start_mark;
                auto key = compose(depth + 1);
                if (!key)
                    return key.error();
                if (!next())
                    return failure();
                auto value = compose(depth + 1);
                if (!value)
                    return value.error();
                std::string keyText;
                if (key.value().isScalar) {
                    keyText = key.value().scalarText;
                    std::string identity = std::to_string(int(key.value().tag));
                    identity += ':';
                    identity += keyText;
                    if (!seen.insert(std::move(identity)).second)
                        return yamlError(QStringLiteral("The key \"")
                                         + QString::fromStdString(keyText)
                                         + QStringLiteral("\" is repeated in one mapping")
                                         + markText(keyMark) + QLatin1Char('.'));
                } else {
                    printCompact(key.value().value, keyText);
                }
                size += key.value().size + value.value().size;
                bytes += keyText.size() + value.value().bytes;
                object.set(std::move(keyText), std::move(value.value().value));
            }
            Composed node;
            node.value = std::move(object);
            node.size = size;
            node.bytes = bytes;
            remember(anchor, node);
            return node;
        }
        default:
            return failure();
        }
    }

    void remember(const std::string &anchor, const Composed &node)
    {
        if (!anchor.empty())
            m_anchors[anchor] = node;
    }

    ConversionError tooLarge()
    {
        return yamlError(QStringLiteral("The YAML document expands to too many values through "
                                        "its aliases."));
    }

    yaml_parser_t m_parser;
    yaml_event_t m_event;
    bool m_hasEvent = false;
    std::unordered_map<std::string, Composed> m_anchors;
    std::uint64_t m_budget;
    std::uint64_t m_aliasBytesBudget;
};

} // namespace

ConversionResult<DataValue> YAMLDecoderBridge::decode(std::string_view text) const
{
    Composer composer(text);
    return composer.run();
}

#include "Modules/Data/Converter/XMLDecoderBridge.h"

#include "Modules/Data/Converter/ConverterLimits.h"

#include <pugixml.hpp>

#include <optional>

namespace {

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

struct TooDeep
{
};

DataValue elementToDictionary(const pugi::xml_node &element, int depth)
{
    if (depth > kConverterMaxDepth)
        throw TooDeep {};
    DataObject result;
    if (element.first_attribute()) {
        DataObject attributes;
        for (const auto &attribute : element.attributes())
            attributes.set(attribute.name(), DataValue(std::string(attribute.value())));
        result.set("@attributes", std::move(attributes));
    }
    bool hasChildElements = false;
    std::string text;
    // The span of TEXT that came from CDATA sections: kept as written, never trimmed.
    std::optional<std::pair<std::size_t, std::size_t>> verbatim;
    for (const auto &child : element.children()) {
        if (child.type() == pugi::node_element) {
            hasChildElements = true;
            break;
        }
        // Character data before the first child element; comments and the rest add nothing.
        if (child.type() == pugi::node_pcdata) {
            text += child.value();
        } else if (child.type() == pugi::node_cdata) {
            const std::size_t begin = verbatim ? verbatim->first : text.size();
            text += child.value();
            verbatim = std::pair {begin, text.size()};
        }
    }
    if (hasChildElements) {
        DataObject children;
        for (const auto &child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            DataValue converted = elementToDictionary(child, depth + 1);
            const std::string name = child.name();
            DataValue *existing = children.find(name);
            if (!existing)
                children.set(name, std::move(converted));
            else if (existing->isArray())
                existing->array().push_back(std::move(converted));
            else {
                DataArray pair;
                pair.push_back(std::move(*existing));
                pair.push_back(std::move(converted));
                *existing = DataValue(std::move(pair));
            }
        }
        for (const auto &[key, value] : children)
            result.set(key, value);
    } else {
        if (verbatim) {
            // Blanks go only outside the CDATA sections, and the element has a text even when
            // the sections are empty.
            std::size_t begin = 0;
            std::size_t end = text.size();
            while (begin < verbatim->first && isXmlSpace(text[begin]))
                ++begin;
            while (end > verbatim->second && isXmlSpace(text[end - 1]))
                --end;
            result.set("#text", DataValue(std::string_view(text).substr(begin, end - begin)));
        } else {
            const std::string_view value = trimmed(text);
            if (!value.empty())
                result.set("#text", DataValue(value));
        }
    }
    if (result.size() == 1 && result.at(0).first == "#text")
        return result.at(0).second;
    return result;
}

QString positionText(std::string_view text, std::ptrdiff_t offset)
{
    if (offset < 0)
        return {};
    int line = 1;
    int column = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < std::ptrdiff_t(text.size()); ++i) {
        if (text[std::size_t(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
}

} // namespace

ConversionResult<DataValue> XMLDecoderBridge::decode(std::string_view text) const
{
    pugi::xml_document document;
    const unsigned options = pugi::parse_default & ~pugi::parse_wconv_attribute;
    const pugi::xml_parse_result parsed
        = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        return ConversionError {QStringLiteral("XMLDecoderBridge"), 1,
                                QStringLiteral("Failed to parse XML: ")
                                    + QString::fromUtf8(parsed.description())
                                    + positionText(text, parsed.offset)};
    const pugi::xml_node root = document.document_element();
    if (!root)
        return ConversionError {QStringLiteral("XMLDecoderBridge"), 1,
                                QStringLiteral("Failed to parse XML: No document element found")};
    try {
        return elementToDictionary(root, 0);
    } catch (const TooDeep &) {
        return ConversionError {QStringLiteral("XMLDecoderBridge"), 1,
                                QStringLiteral("Failed to parse XML: the document is nested too "
                                               "deeply")};
    }
}

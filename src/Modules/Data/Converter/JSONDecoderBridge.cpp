#include "Modules/Data/Converter/JSONDecoderBridge.h"

#include "Modules/Data/Converter/ConverterLimits.h"

#include <simdjson.h>

#include <algorithm>

namespace {

DataValue convertElement(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::OBJECT: {
        simdjson::dom::object source = element.get_object().value_unsafe();
        DataObject object;
        object.reserve(source.size());
        for (auto field : source)
            object.set(std::string(field.key), convertElement(field.value));
        return object;
    }
    case element_type::ARRAY: {
        simdjson::dom::array source = element.get_array().value_unsafe();
        DataArray array;
        array.reserve(source.size());
        for (auto item : source)
            array.push_back(convertElement(item));
        return array;
    }
    case element_type::STRING:
        return std::string(element.get_string().value_unsafe());
    case element_type::INT64:
        return std::int64_t(element.get_int64().value_unsafe());
    case element_type::UINT64:
        // Beyond the signed 64-bit range: its digits are kept, for writers that can hold them.
        return DataWideInteger {std::to_string(element.get_uint64().value_unsafe())};
    case element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case element_type::BOOL:
        return element.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
        return DataNull {};
    }
    return DataNull {};
}

ConversionError parserError(const QString &message)
{
    return ConversionError {QStringLiteral("JSONDecoderBridge"), 1, message};
}

} // namespace

ConversionResult<DataValue> JSONDecoderBridge::decode(std::string_view text) const
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.allocate(std::max<std::size_t>(text.size(), 64), kConverterMaxDepth);
    if (error == simdjson::SUCCESS)
        error = parser.parse(text.data(), text.size()).get(root);
    if (error != simdjson::SUCCESS)
        return parserError(QString::fromUtf8(simdjson::error_message(error)));
    const auto type = root.type();
    if (type != simdjson::dom::element_type::OBJECT && type != simdjson::dom::element_type::ARRAY)
        return parserError(QStringLiteral("The JSON text must have an object or an array at its "
                                          "top level."));
    return convertElement(root);
}

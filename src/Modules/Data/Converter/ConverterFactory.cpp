#include "Modules/Data/Converter/ConverterFactory.h"

#include "Modules/Data/Converter/CSVDecoderBridge.h"
#include "Modules/Data/Converter/CSVEncoderBridge.h"
#include "Modules/Data/Converter/JSONDecoderBridge.h"
#include "Modules/Data/Converter/JSONEncoderBridge.h"
#include "Modules/Data/Converter/TOMLDecoderBridge.h"
#include "Modules/Data/Converter/TOMLEncoderBridge.h"
#include "Modules/Data/Converter/XMLDecoderBridge.h"
#include "Modules/Data/Converter/XMLEncoderBridge.h"
#include "Modules/Data/Converter/YAMLDecoderBridge.h"
#include "Modules/Data/Converter/YAMLEncoderBridge.h"

#include <algorithm>

namespace {

// CSV to JSON without the value tree, record by record: the text the tree and its JSON writer
// would give (an array of objects of strings, two spaces a level; of two columns with one name
// the later value sits at the earlier place), without an allocation per cell and row.
std::string csvToJson(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2 + 16);
    // Each distinct column name in first-seen order, with the columns that carry it.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> names;
    std::size_t nameCount = 0;
    bool haveNames = false;
    bool firstRow = true;
    out += '[';
    CSVDecoderBridge::forEachRecord(text, [&](std::vector<std::string> &values) {
        if (!haveNames) {
            haveNames = true;
            nameCount = values.size();
            for (std::size_t column = 0; column < values.size(); ++column) {
                auto same = std::find_if(names.begin(), names.end(),
                                         [&](const auto &name) { return name.first == values[column]; });
                if (same == names.end())
                    names.push_back({values[column], {column}});
                else
                    same->second.push_back(column);
            }
            return;
        }
        const std::size_t count = std::min(nameCount, values.size());
        out += firstRow ? "\n  {" : ",\n  {";
        firstRow = false;
        bool firstKey = true;
        for (const auto &[name, columns] : names) {
            if (columns.front() >= count)
                continue;
            std::size_t column = columns.front();
            for (const std::size_t candidate : columns)
                if (candidate < count)
                    column = candidate;
            out += firstKey ? "\n    \"" : ",\n    \"";
            firstKey = false;
            JSONEncoderBridge::escape(name, out);
            out += "\": \"";
            JSONEncoderBridge::escape(values[column], out);
            out += '"';
        }
        out += firstKey ? "\n    \n  }" : "\n  }";
    });
    out += firstRow ? "\n  \n]" : "\n]";
    return out;
}

} // namespace

ConversionResult<QString> ConverterFactory::convert(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    auto result = convertUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!result)
        return result.error();
    return QString::fromUtf8(result.value().data(), qsizetype(result.value().size()));
}

ConversionResult<std::string> ConverterFactory::convertUtf8(std::string_view text) const
{
    if (inputFormat == DataFormat::csv && outputFormat == DataFormat::json)
        return csvToJson(text);
    auto decoder = makeDecoder(inputFormat);
    auto encoder = makeEncoder(outputFormat);
    auto tree = decoder->decode(text);
    if (!tree)
        return tree.error();
    return encoder->encode(tree.value());
}

std::unique_ptr<DataDecoder> ConverterFactory::makeDecoder(DataFormat format)
{
    switch (format) {
    case DataFormat::json:
        return std::make_unique<JSONDecoderBridge>();
    case DataFormat::yaml:
        return std::make_unique<YAMLDecoderBridge>();
    case DataFormat::xml:
        return std::make_unique<XMLDecoderBridge>();
    case DataFormat::toml:
        return std::make_unique<TOMLDecoderBridge>();
    case DataFormat::csv:
        return std::make_unique<CSVDecoderBridge>();
    }
    return std::make_unique<JSONDecoderBridge>();
}

std::unique_ptr<DataEncoder> ConverterFactory::makeEncoder(DataFormat format)
{
    switch (format) {
    case DataFormat::json:
        return std::make_unique<JSONEncoderBridge>();
    case DataFormat::yaml:
        return std::make_unique<YAMLEncoderBridge>();
    case DataFormat::xml:
        return std::make_unique<XMLEncoderBridge>();
    case DataFormat::toml:
        return std::make_unique<TOMLEncoderBridge>();
    case DataFormat::csv:
        return std::make_unique<CSVEncoderBridge>();
    }
    return std::make_unique<JSONEncoderBridge>();
}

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

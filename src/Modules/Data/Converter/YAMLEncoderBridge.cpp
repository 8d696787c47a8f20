#include "Modules/Data/Converter/YAMLEncoderBridge.h"

#include "Modules/Data/Converter/YAMLScalarResolver.h"

#include <yaml.h>

#include <cmath>

namespace {

int appendOutput(void *data, unsigned char *buffer, size_t size)
{
    static_cast<std::string *>(data)->append(reinterpret_cast<const char *>(buffer), size);
    return 1;
}

class Emitter
{
public:
    Emitter()
    {
        yaml_emitter_initialize(&m_emitter);
        yaml_emitter_set_output(&m_emitter, appendOutput, &m_output);
        yaml_emitter_set_canonical(&m_emitter, 0);
        yaml_emitter_set_indent(&m_emitter, 2);
        yaml_emitter_set_width(&m_emitter, 80);
        yaml_emitter_set_unicode(&m_emitter, 0);
        yaml_emitter_set_break(&m_emitter, YAML_LN_BREAK);
    }
    ~Emitter() { yaml_emitter_delete(&m_emitter); }

    ConversionResult<std::string> run(const DataValue &root)
    {
        yaml_event_t event;
        yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
        if (!emit(event))
            return error();
        yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
        if (!emit(event) || !node(root))
            return error();
        yaml_document_end_event_initialize(&event, 1);
        if (!emit(event))
            return error();
        yaml_stream_end_event_initialize(&event);
        if (!emit(event) || !yaml_emitter_flush(&m_emitter))
            return error();
        return std::move(m_output);
    }

private:
    bool emit(yaml_event_t &event) { return yaml_emitter_emit(&m_emitter, &event) != 0; }

    ConversionError error()
    {
        return ConversionError {
            QStringLiteral("YAMLEncoderBridge"), 1,
            QString::fromUtf8(m_emitter.problem ? m_emitter.problem : "The YAML emitter failed.")};
    }

    // A scalar the emitter may write in any style; QUOTED asks for quotes because the plain
    // form would be read as another type.
    bool scalar(std::string_view text, bool quoted)
    {
        yaml_event_t event;
        const yaml_scalar_style_t style
            = quoted ? YAML_SINGLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE;
        if (!yaml_scalar_event_initialize(
                &event, nullptr, nullptr,
                reinterpret_cast<yaml_char_t *>(const_cast<char *>(text.data())), int(text.size()),
                quoted ? 0 : 1, 1, style))
            return false;
        return emit(event);
    }

    bool text(std::string_view value)
    {
        const bool needsQuotes
            = YAMLScalarResolver::resolvePlain(value) != YAMLScalarResolver::Tag::str;
        return scalar(value, needsQuotes);
    }

    bool node(const DataValue &value)
    {
        yaml_event_t event;
        switch (value.kind()) {
        case DataValue::Kind::Object:
            yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1,
                                                YAML_ANY_MAPPING_STYLE);
            if (!emit(event))
                return false;
            for (const auto &[key, item] : value.object())
                if (!text(key) || !node(item))
                    return false;
            yaml_mapping_end_event_initialize(&event);
            return emit(event);
        case DataValue::Kind::Array:
            yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1,
                                                 YAML_ANY_SEQUENCE_STYLE);
            if (!emit(event))
                return false;
            for (const auto &item : value.array())
                if (!node(item))
                    return false;
            yaml_sequence_end_event_initialize(&event);
            return emit(event);
        case DataValue::Kind::String:
            return text(value.string());
        case DataValue::Kind::Integer:
            return scalar(DataText::decimal(value.integer()), false);
        case DataValue::Kind::WideInteger:
            // YAML integers have no width: the digits read back as the same number.
            return scalar(value.wideDigits(), false);
        case DataValue::Kind::Floating: {
            const double number = value.floating();
            if (std::isnan(number))
                return scalar(".nan", false);
            if (std::isinf(number))
                return scalar(number < 0 ? "-.inf" : ".inf", false);
            return scalar(DataText::roundTrip(number), false);
        }
        case DataValue::Kind::Boolean:
            return scalar(value.boolean() ? "true" : "false", false);
        case DataValue::Kind::Null:
            return scalar("null", false);
        case DataValue::Kind::Date:
            return text(DataText::dateText(value.date()));
        case DataValue::Kind::Binary:
            return text(DataText::byteCountText(value.binary()));
        }
        return false;
    }

    yaml_emitter_t m_emitter;
    std::string m_output;
};

} // namespace

ConversionResult<std::string> YAMLEncoderBridge::encode(const DataValue &value) const
{
    Emitter emitter;
    return emitter.run(value);
}

#include "Modules/Text/Regex/RegexReplacementTemplate.h"

RegexReplacementTemplate::RegexReplacementTemplate(const QString &replacement, int groupCount)
{
    int maxDigits = 1;
    for (int count = groupCount; count >= 10; count /= 10)
        ++maxDigits;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty())
            m_parts.append({std::exchange(literal, QString()), -1});
    };
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'\\' && i + 1 < replacement.size()) {
            literal += replacement[++i];
            continue;
        }
        if (c == u'$' && i + 1 < replacement.size() && replacement[i + 1].isDigit()
            && replacement[i + 1].unicode() < 0x80) {
            int number = 0;
            int digits = 0;
            qsizetype j = i + 1;
            while (j < replacement.size() && digits < maxDigits && replacement[j].unicode() >= '0'
                   && replacement[j].unicode() <= '9') {
                number = number * 10 + (replacement[j].unicode() - '0');
                ++digits;
                ++j;
            }
            flush();
            m_parts.append({QString(), number});
            i = j - 1;
            continue;
        }
        literal += c;
    }
    flush();
}

void RegexReplacementTemplate::expand(QStringView text,
                                      const std::function<std::optional<TextRange>(int)> &group,
                                      QString &out) const
{
    for (const Part &part : m_parts) {
        if (part.group < 0) {
            out += part.literal;
        } else if (const std::optional<TextRange> range = group(part.group)) {
            out += text.mid(range->location, range->length);
        }
    }
}

QString RegexReplacementTemplate::replaceAll(const ICURegularExpression &expression, QStringView text,
                                             const QString &replacement, int timeLimitMs,
                                             bool *timedOut)
{
    const RegexReplacementTemplate parsed(replacement, expression.groupCount());
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    const bool finished = expression.forEachMatch(
        text, timeLimitMs,
        [&](qsizetype start, qsizetype end, const std::function<std::optional<TextRange>(int)> &group) {
            out += text.mid(copied, start - copied);
            parsed.expand(text, [&](int number) -> std::optional<TextRange> {
                if (number == 0)
                    return TextRange {start, end - start};
                return group(number);
            }, out);
            copied = end;
        });
    if (timedOut)
        *timedOut = !finished;
    if (!finished)
        return text.toString();
    out += text.mid(copied);
    return out;
}

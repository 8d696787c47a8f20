#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"

#include "Platform/SecureRandom.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

const QString kResource = QStringLiteral(":/DataGenerator/fake-data-en.json");
constexpr int kMaxDepth = 8;

} // namespace

const FakeDataSet &FakeDataSet::english()
{
    static const FakeDataSet data = [] {
        QFile file(kResource);
        if (!file.open(QIODevice::ReadOnly))
            return FakeDataSet();
        return fromJSON(file.readAll()).value_or(FakeDataSet());
    }();
    return data;
}

std::optional<FakeDataSet> FakeDataSet::fromJSON(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonObject lists = root.value(u"lists").toObject();
    const QJsonObject patterns = root.value(u"patterns").toObject();
    FakeDataSet data;
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        QStringList words;
        for (const QJsonValue &word : it.value().toArray())
            if (word.isString())
                words.append(word.toString());
        if (!words.isEmpty())
            data.m_lists.insert(it.key(), words);
    }
    for (auto it = patterns.begin(); it != patterns.end(); ++it) {
        QList<Pattern> group;
        for (const QJsonValue &entry : it.value().toArray()) {
            const QJsonObject object = entry.toObject();
            const double weight = object.value(u"weight").toDouble(1);
            if (object.value(u"pattern").isString() && weight > 0)
                group.append({object.value(u"pattern").toString(), weight});
        }
        if (!group.isEmpty())
            data.m_patterns.insert(it.key(), group);
    }
    if (data.m_lists.isEmpty())
        return std::nullopt;
    return data;
}

const QStringList *FakeDataSet::list(const QString &name) const
{
    const auto it = m_lists.constFind(name);
    return it == m_lists.constEnd() ? nullptr : &*it;
}

const QList<FakeDataSet::Pattern> *FakeDataSet::patterns(const QString &name) const
{
    const auto it = m_patterns.constFind(name);
    return it == m_patterns.constEnd() ? nullptr : &*it;
}

FakeDataGenerator::FakeDataGenerator(const FakeDataSet &data)
    : FakeDataGenerator(data, SecureRandom::next64())
{
}

FakeDataGenerator::FakeDataGenerator(const FakeDataSet &data, std::uint64_t seed)
    : m_data(data), m_engine(seed)
{
}

QString FakeDataGenerator::pick(const QStringList &list)
{
    if (list.isEmpty())
        return {};
    return list.at(qsizetype(integer(0, list.size() - 1)));
}

QString FakeDataGenerator::fromGroup(const QString &name)
{
    if (m_data.patterns(name))
        return fill(QString(u'{' + name + u'}'));
    if (const auto *list = m_data.list(name))
        return pick(*list);
    return {};
}

QString FakeDataGenerator::fill(QStringView pattern, int depth)
{
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'#') {
            out += QChar(u'0' + char16_t(integer(0, 9)));
        } else if (c == u'?') {
            out += QChar(u'A' + char16_t(integer(0, 25)));
        } else if (c == u'{') {
            const qsizetype close = pattern.indexOf(u'}', i + 1);
            if (close < 0) {
                out += pattern.mid(i);
                break;
            }
            const QString name = pattern.mid(i + 1, close - i - 1).toString();
            i = close;
            if (depth >= kMaxDepth)
                continue;
            if (const auto *group = m_data.patterns(name)) {
                double total = 0;
                for (const auto &entry : *group)
                    total += entry.weight;
                double draw = std::uniform_real_distribution<double>(0, total)(m_engine);
                const FakeDataSet::Pattern *chosen = &group->back();
                for (const auto &entry : *group) {
                    if (draw < entry.weight) {
                        chosen = &entry;
                        break;
                    }
                    draw -= entry.weight;
                }
                out += fill(chosen->text, depth + 1);
            } else if (const auto *list = m_data.list(name)) {
                out += pick(*list);
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString FakeDataGenerator::firstName()
{
    return fromGroup(QStringLiteral("firstNames"));
}

QString FakeDataGenerator::lastName()
{
    return fromGroup(QStringLiteral("lastName"));
}

QString FakeDataGenerator::email()
{
    // A user name from a name, as people pick them; only letters, digits and ". _" survive.
    auto plain = [](const QString &text) {
        QString out;
        for (QChar c : text)
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                out += c;
        return out;
    };
    const QString first = plain(firstName());
    const QString last = plain(lastName());
    const QChar separator = integer(0, 1) == 0 ? u'.' : u'_';
    QString user;
    switch (integer(0, 2)) {
    case 0:
        user = first + QString::number(integer(0, 99));
        break;
    case 1:
        user = first + separator + last;
        break;
    default:
        user = first + separator + last + QString::number(integer(0, 99));
        break;
    }
    QString domain = (fromGroup(QStringLiteral("adjectives")) + u'-'
                      + fromGroup(QStringLiteral("nouns")))
                         .toLower();
    domain.removeIf([](QChar c) { return !((c >= u'a' && c <= u'z') || c == u'-'); });
    return user + u'@' + domain + u'.' + fromGroup(QStringLiteral("domainSuffixes"));
}

QString FakeDataGenerator::loremWord()
{
    return fromGroup(QStringLiteral("loremWords"));
}

QString FakeDataGenerator::city()
{
    return fromGroup(QStringLiteral("city"));
}

QString FakeDataGenerator::streetName()
{
    return fromGroup(QStringLiteral("street"));
}

QString FakeDataGenerator::streetAddressWithSecondary()
{
    return fromGroup(QStringLiteral("streetAddress")) + u' '
        + fromGroup(QStringLiteral("secondaryAddress"));
}

QString FakeDataGenerator::state()
{
    return fromGroup(QStringLiteral("states"));
}

QString FakeDataGenerator::country()
{
    return fromGroup(QStringLiteral("countries"));
}

QString FakeDataGenerator::postcode()
{
    return fromGroup(QStringLiteral("postcode"));
}

double FakeDataGenerator::latitude()
{
    return std::uniform_real_distribution<double>(-90.0, 90.0)(m_engine);
}

double FakeDataGenerator::longitude()
{
    return std::uniform_real_distribution<double>(-180.0, 180.0)(m_engine);
}

QString FakeDataGenerator::uuid()
{
    std::uint64_t high = m_engine();
    std::uint64_t low = m_engine();
    high = (high & ~std::uint64_t(0xF000)) | 0x4000; // version 4
    low = (low & ~(std::uint64_t(0xC) << 60)) | (std::uint64_t(0x8) << 60); // RFC 4122 variant
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    QChar *out = text.data();
    int written = 0;
    for (int i = 0; i < 32; ++i) {
        if (written == 8 || written == 13 || written == 18 || written == 23) {
            *out++ = u'-';
            ++written;
        }
        const std::uint64_t word = i < 16 ? high : low;
        const int shift = 60 - 4 * (i % 16);
        *out++ = QLatin1Char(digits[(word >> shift) & 0xF]);
        ++written;
    }
    return text;
}

bool FakeDataGenerator::boolean()
{
    return (m_engine() >> 63) != 0;
}

std::int64_t FakeDataGenerator::integer(std::int64_t min, std::int64_t max)
{
    return std::uniform_int_distribution<std::int64_t>(min, max)(m_engine);
}

double FakeDataGenerator::real(double span)
{
    if (!(span > 0))
        return 0;
    // The closed interval: the next double past SPAN is the open bound.
    return std::uniform_real_distribution<double>(
        0, std::nextafter(span, std::numeric_limits<double>::max()))(m_engine);
}

#include "Modules/Generators/PasswordGenerator/PasswordGeneratorService.h"

#include "Platform/SecureRandom.h"

#include <QFile>

namespace PasswordGeneratorService {

namespace {

Failure failure(PasswordGeneratorError error)
{
    return Failure{error, errorDescription(error)};
}

// The first letter upper case, the rest lower case.
QString capitalized(const QString &word)
{
    QString lower = word.toLower();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower.at(i).isLetter()) {
            lower[i] = lower.at(i).toUpper();
            break;
        }
    }
    return lower;
}

} // namespace

QString errorDescription(PasswordGeneratorError error)
{
    switch (error) {
    case PasswordGeneratorError::emptyCharacterSet:
        return QStringLiteral("Password character set is empty");
    case PasswordGeneratorError::wordListNotFound:
        return QStringLiteral("Word list file not found");
    case PasswordGeneratorError::invalidWordList:
        return QStringLiteral("Word list is invalid");
    }
    return {};
}

QString rawValue(MemorableSeparator separator)
{
    switch (separator) {
    case MemorableSeparator::none:
        return QStringLiteral("None");
    case MemorableSeparator::dash:
        return QStringLiteral("-");
    case MemorableSeparator::underscore:
        return QStringLiteral("_");
    case MemorableSeparator::period:
        return QStringLiteral(".");
    }
    return {};
}

std::optional<MemorableSeparator> separatorFromRawValue(QStringView raw)
{
    for (auto separator : {MemorableSeparator::none, MemorableSeparator::dash,
                           MemorableSeparator::underscore, MemorableSeparator::period})
        if (raw == rawValue(separator))
            return separator;
    return std::nullopt;
}

QString value(MemorableSeparator separator)
{
    return separator == MemorableSeparator::none ? QString() : rawValue(separator);
}

QString characterPool(bool includeUppercase, bool includeLowercase, bool includeNumbers,
                      bool includeSymbols)
{
    QString pool;
    if (includeLowercase)
        pool += QLatin1String(kLowercase);
    if (includeUppercase)
        pool += QLatin1String(kUppercase);
    if (includeNumbers)
        pool += QLatin1String(kDigits);
    if (includeSymbols)
        pool += QLatin1String(kSymbols);
    return pool;
}

Result<QString> regular(int length, bool includeUppercase, bool includeLowercase,
                        bool includeNumbers, bool includeSymbols)
{
    const QString pool
        = characterPool(includeUppercase, includeLowercase, includeNumbers, includeSymbols);
    if (pool.isEmpty())
        return failure(PasswordGeneratorError::emptyCharacterSet);
    const int count = std::max(1, length);
    QString password;
    password.reserve(count);
    for (int i = 0; i < count; ++i)
        password += pool.at(SecureRandom::uniform(std::uint32_t(pool.size())));
    return password;
}

QString wordListPath()
{
    return QStringLiteral(":/PasswordGenerator/eff_large_wordlist.txt");
}

QStringList parseWordList(const QString &text)
{
    QStringList words;
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        // A list saved with CRLF line ends reads the same.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Tabs ending empty pieces before the key are passed over.
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == u'\t')
            ++start;
        const qsizetype tab = line.indexOf(u'\t', start);
        if (start >= line.size() || tab < 0)
            continue;
        const QStringView word = line.mid(tab + 1);
        if (!word.isEmpty())
            words.append(word.toString());
    }
    return words;
}

Result<QStringList> loadWordList(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return failure(PasswordGeneratorError::wordListNotFound);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{std::nullopt, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failure{std::nullopt, file.errorString()};
    return parseWordList(QString::fromUtf8(bytes));
}

Result<QString> memorable(int wordCount, MemorableSeparator separator, bool capitalizeWords,
                          const QString &listPath)
{
    Result<QStringList> loaded = loadWordList(listPath);
    if (auto *problem = std::get_if<Failure>(&loaded))
        return *problem;
    const QStringList &words = std::get<QStringList>(loaded);
    if (words.isEmpty())
        return failure(PasswordGeneratorError::invalidWordList);
    const int count = std::max(1, wordCount);
    QStringList drawn;
    drawn.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString &word = words.at(SecureRandom::uniform(std::uint32_t(words.size())));
        drawn.append(capitalizeWords ? capitalized(word) : word);
    }
    return drawn.join(value(separator));
}

} // namespace PasswordGeneratorService

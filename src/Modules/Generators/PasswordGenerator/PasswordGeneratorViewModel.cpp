#include "Modules/Generators/PasswordGenerator/PasswordGeneratorViewModel.h"

#include "Platform/UserDefaults.h"

#include <cmath>

using PasswordGeneratorService::MemorableSeparator;

namespace {

// A stored number as a whole count, its fraction dropped; one that is not finite gives FALLBACK.
int wholeNumber(double value, int fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return int(std::clamp(std::trunc(value), -1e6, 1e6));
}

} // namespace

PasswordGeneratorViewModel::PasswordGeneratorViewModel(QString windowID,
                                                       PasswordGeneratorHost *host,
                                                       QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host)
{
}

QString PasswordGeneratorViewModel::key(const char *suffix) const
{
    return QStringLiteral("passwordGenerator.") + m_windowID + QLatin1String(suffix);
}

QString PasswordGeneratorViewModel::rawValue(PasswordType type)
{
    return type == PasswordType::memorable ? QStringLiteral("Memorable")
                                           : QStringLiteral("Regular");
}

const char *PasswordGeneratorViewModel::suffix(CharacterClass characterClass)
{
    switch (characterClass) {
    case CharacterClass::uppercase:
        return ".includeUppercase";
    case CharacterClass::lowercase:
        return ".includeLowercase";
    case CharacterClass::numbers:
        return ".includeNumbers";
    case CharacterClass::symbols:
        return ".includeSymbols";
    }
    return "";
}

void PasswordGeneratorViewModel::screenDidAppear()
{
    generatePassword();
}

PasswordGeneratorViewModel::PasswordType PasswordGeneratorViewModel::passwordType() const
{
    const auto raw = UserDefaults::standard().string(key(".passwordType"));
    return raw && *raw == u"Memorable" ? PasswordType::memorable : PasswordType::regular;
}

void PasswordGeneratorViewModel::settingChanged()
{
    Q_EMIT settingsChanged();
    generatePassword();
}

void PasswordGeneratorViewModel::setPasswordType(PasswordType type)
{
    if (type == passwordType())
        return;
    UserDefaults::standard().setString(key(".passwordType"), rawValue(type));
    settingChanged();
}

double PasswordGeneratorViewModel::length() const
{
    return UserDefaults::standard().doubleValue(key(".length"), 16);
}

void PasswordGeneratorViewModel::setLength(double length)
{
    if (length == this->length())
        return;
    UserDefaults::standard().setDouble(key(".length"), length);
    settingChanged();
}

bool PasswordGeneratorViewModel::includes(CharacterClass characterClass) const
{
    return UserDefaults::standard().boolValue(key(suffix(characterClass)), true);
}

void PasswordGeneratorViewModel::setIncludes(CharacterClass characterClass, bool include)
{
    if (include == includes(characterClass))
        return;
    if (!include) {
        bool anotherOn = false;
        for (auto other : {CharacterClass::uppercase, CharacterClass::lowercase,
                           CharacterClass::numbers, CharacterClass::symbols})
            if (other != characterClass && includes(other))
                anotherOn = true;
        if (!anotherOn) {
            // The view's switch snaps back.
            Q_EMIT settingsChanged();
            return;
        }
    }
    UserDefaults::standard().setBool(key(suffix(characterClass)), include);
    settingChanged();
}

double PasswordGeneratorViewModel::wordCount() const
{
    return UserDefaults::standard().doubleValue(key(".wordCount"), 7);
}

void PasswordGeneratorViewModel::setWordCount(double count)
{
    if (count == wordCount())
        return;
    UserDefaults::standard().setDouble(key(".wordCount"), count);
    settingChanged();
}

MemorableSeparator PasswordGeneratorViewModel::separator() const
{
    const auto raw = UserDefaults::standard().string(key(".separator"));
    if (!raw)
        return MemorableSeparator::dash;
    return PasswordGeneratorService::separatorFromRawValue(*raw).value_or(MemorableSeparator::dash);
}

void PasswordGeneratorViewModel::setSeparator(MemorableSeparator separator)
{
    if (separator == this->separator() && UserDefaults::standard().contains(key(".separator")))
        return;
    UserDefaults::standard().setString(key(".separator"),
                                       PasswordGeneratorService::rawValue(separator));
    settingChanged();
}

bool PasswordGeneratorViewModel::capitalizeWords() const
{
    return UserDefaults::standard().boolValue(key(".capitalizeWords"), false);
}

void PasswordGeneratorViewModel::setCapitalizeWords(bool capitalize)
{
    if (capitalize == capitalizeWords())
        return;
    UserDefaults::standard().setBool(key(".capitalizeWords"), capitalize);
    settingChanged();
}

QString PasswordGeneratorViewModel::passwordSettings() const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{rawValue(passwordType()),
                       QString::number(length()),
                       flag(includes(CharacterClass::uppercase)),
                       flag(includes(CharacterClass::lowercase)),
                       flag(includes(CharacterClass::numbers)),
                       flag(includes(CharacterClass::symbols)),
                       QString::number(wordCount()),
                       PasswordGeneratorService::rawValue(separator()),
                       flag(capitalizeWords())}
        .join(u'-');
}

void PasswordGeneratorViewModel::setPasswordText(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void PasswordGeneratorViewModel::setPassword(const QString &password)
{
    setPasswordText(password);
}

void PasswordGeneratorViewModel::generatePassword()
{
    if (passwordType() == PasswordType::memorable)
        generateMemorablePassword();
    else
        generateRegularPassword();
}

void PasswordGeneratorViewModel::generateRegularPassword()
{
    const auto result = PasswordGeneratorService::regular(
        wholeNumber(length(), 16), includes(CharacterClass::uppercase),
        includes(CharacterClass::lowercase), includes(CharacterClass::numbers),
        includes(CharacterClass::symbols));
    const auto *password = std::get_if<QString>(&result);
    setPasswordText(password ? *password : QString());
}

void PasswordGeneratorViewModel::generateMemorablePassword()
{
    const auto result = PasswordGeneratorService::memorable(
        wholeNumber(wordCount(), 7), separator(), capitalizeWords(), m_wordListPath);
    const auto *password = std::get_if<QString>(&result);
    setPasswordText(password ? *password : kWordListError);
}

void PasswordGeneratorViewModel::copy()
{
    if (m_host)
        m_host->copyToClipboard(m_password);
}

#pragma once

#include "Modules/Generators/PasswordGenerator/PasswordGeneratorService.h"

#include <QObject>
#include <QString>

// What the password generator's model asks of its window: the pasteboard. Main thread.
class PasswordGeneratorHost
{
public:
    virtual ~PasswordGeneratorHost() = default;
    virtual void copyToClipboard(const QString &text) = 0;
};

// The password generator of one window without its widgets: nine settings kept in the user
// defaults under the window's identifier, and the shown password (never stored), made anew on
// appearance, on every settings change and on "Generate". Main thread.
class PasswordGeneratorViewModel final : public QObject
{
    Q_OBJECT
public:
    enum class PasswordType { regular, memorable };
    enum class CharacterClass { uppercase, lowercase, numbers, symbols };

    static constexpr int kMinLength = 12;
    static constexpr int kMaxLength = 64;
    static constexpr int kLengthStep = 2;
    static constexpr int kMinWords = 4;
    static constexpr int kMaxWords = 10;
    inline static const QString kWordListError = QStringLiteral("Error loading word list");

    PasswordGeneratorViewModel(QString windowID, PasswordGeneratorHost *host,
                               QObject *parent = nullptr);

    [[nodiscard]] QString key(const char *suffix) const;
    // "Regular", "Memorable".
    [[nodiscard]] static QString rawValue(PasswordType type);

    void screenDidAppear();

    [[nodiscard]] PasswordType passwordType() const;
    void setPasswordType(PasswordType type);
    [[nodiscard]] double length() const;
    void setLength(double length);
    [[nodiscard]] bool includes(CharacterClass characterClass) const;
    // Switching a class off is refused when it is the last one on.
    void setIncludes(CharacterClass characterClass, bool include);
    [[nodiscard]] double wordCount() const;
    void setWordCount(double count);
    [[nodiscard]] PasswordGeneratorService::MemorableSeparator separator() const;
    void setSeparator(PasswordGeneratorService::MemorableSeparator separator);
    [[nodiscard]] bool capitalizeWords() const;
    void setCapitalizeWords(bool capitalize);
    // The nine settings joined by "-"; changes whenever one does.
    [[nodiscard]] QString passwordSettings() const;

    [[nodiscard]] const QString &password() const { return m_password; }
    // The user's own edit of the field.
    void setPassword(const QString &password);
    [[nodiscard]] bool canCopy() const { return !m_password.isEmpty(); }
    void generatePassword();
    void copy();

    // Where the memorable words come from (the resource; tests point it elsewhere).
    void setWordListPath(const QString &path) { m_wordListPath = path; }

Q_SIGNALS:
    void settingsChanged();
    void passwordChanged();

private:
    [[nodiscard]] static const char *suffix(CharacterClass characterClass);
    void settingChanged();
    void generateRegularPassword();
    void generateMemorablePassword();
    void setPasswordText(const QString &password);

    const QString m_windowID;
    PasswordGeneratorHost *m_host;
    QString m_password;
    QString m_wordListPath = PasswordGeneratorService::wordListPath();
};

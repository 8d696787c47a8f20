#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Random passwords from chosen character classes and memorable ones from the EFF long word
// list among the resources. Every character and word is an unbiased draw from the system's
// secure generator. Stateless; any thread. The password tool and the automation actions use it.
namespace PasswordGeneratorService {

enum class PasswordGeneratorError { emptyCharacterSet, wordListNotFound, invalidWordList };
// The text a caller shows.
[[nodiscard]] QString errorDescription(PasswordGeneratorError error);

// Either the text asked for, or why there is none: one of the errors above, or the words
// list's own read error as text.
struct Failure
{
    std::optional<PasswordGeneratorError> error;
    QString description;
};
template<typename T> using Result = std::variant<T, Failure>;

enum class MemorableSeparator { none, dash, underscore, period };
// "None", "-", "_", ".".
[[nodiscard]] QString rawValue(MemorableSeparator separator);
[[nodiscard]] std::optional<MemorableSeparator> separatorFromRawValue(QStringView raw);
// What goes between words: nothing for none, else the raw value.
[[nodiscard]] QString value(MemorableSeparator separator);

inline constexpr char kLowercase[] = "abcdefghijklmnopqrstuvwxyz";
inline constexpr char kUppercase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char kDigits[] = "0123456789";
inline constexpr char kSymbols[] = "!@#$%^&*()_+-=[]{}|;:',.<>/?`~";

// The pool of the chosen classes, always lower, upper, digits, symbols.
[[nodiscard]] QString characterPool(bool includeUppercase, bool includeLowercase,
                                    bool includeNumbers, bool includeSymbols);
// max(1, length) characters, each drawn from the whole pool.
[[nodiscard]] Result<QString> regular(int length, bool includeUppercase, bool includeLowercase,
                                      bool includeNumbers, bool includeSymbols);

// The word list resource.
[[nodiscard]] QString wordListPath();
// The words of a "key TAB word" list, in file order; lines of another form are skipped.
[[nodiscard]] QStringList parseWordList(const QString &text);
// Reads the list at PATH (the resource unless told).
[[nodiscard]] Result<QStringList> loadWordList(const QString &path = wordListPath());
// max(1, wordCount) words drawn independently from the list, capitalised when asked, joined by
// the separator.
[[nodiscard]] Result<QString> memorable(int wordCount, MemorableSeparator separator,
                                        bool capitalizeWords,
                                        const QString &listPath = wordListPath());

} // namespace PasswordGeneratorService

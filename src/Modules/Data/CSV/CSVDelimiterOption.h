#pragma once

#include <QChar>
#include <QString>

#include <array>

// The three delimiters the user can choose, in menu order.
enum class CSVDelimiterOption { comma, semicolon, tab };

namespace CSVDelimiterOptions {

inline constexpr std::array<CSVDelimiterOption, 3> allCases
    = {CSVDelimiterOption::comma, CSVDelimiterOption::semicolon, CSVDelimiterOption::tab};

[[nodiscard]] inline QString title(CSVDelimiterOption option)
{
    switch (option) {
    case CSVDelimiterOption::comma:
        return QStringLiteral("Comma");
    case CSVDelimiterOption::semicolon:
        return QStringLiteral("Semicolon");
    case CSVDelimiterOption::tab:
        return QStringLiteral("Tab");
    }
    return {};
}

[[nodiscard]] inline QChar character(CSVDelimiterOption option)
{
    switch (option) {
    case CSVDelimiterOption::comma:
        return QLatin1Char(',');
    case CSVDelimiterOption::semicolon:
        return QLatin1Char(';');
    case CSVDelimiterOption::tab:
        return QLatin1Char('\t');
    }
    return QLatin1Char(',');
}

// The option whose character is C; the comma for any other character.
[[nodiscard]] inline CSVDelimiterOption option(QChar c)
{
    for (CSVDelimiterOption o : allCases)
        if (character(o) == c)
            return o;
    return CSVDelimiterOption::comma;
}

} // namespace CSVDelimiterOptions

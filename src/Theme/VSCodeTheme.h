#pragma once

#include "Theme/Theme.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// An editor colour-theme file: {name, type, colors, tokenColors [{name, scope, settings}]}, with
// line and block comments allowed and otherwise strict JSON (a trailing comma fails). Only what
// the editors use is read: token rules with a foreground colour, and the editor's background
// and foreground. Files are outside input: their size is bounded and every failure is an error
// value, never a crash.
struct VSCodeTheme
{
    // A scope given as one text or a list of texts.
    struct ScopeValue
    {
        QStringList scopes;
    };
    struct Settings
    {
        std::optional<QString> foreground;
        std::optional<QString> background;
        std::optional<QString> fontStyle;
    };
    struct TokenColor
    {
        std::optional<QString> name;
        std::optional<ScopeValue> scope;
        Settings settings;
    };
    // A value of "colors": a text, a list of texts or a map of texts (anything else reads as an
    // empty text).
    using AnyCodable = QVariant;

    QString name;
    std::optional<QString> type;
    std::optional<QMap<QString, AnyCodable>> colorsRaw;
    QList<TokenColor> tokenColors;

    // Reads, cleans and decodes one file; nothing with ERROR set on failure.
    [[nodiscard]] static std::optional<VSCodeTheme> load(const QString &path, QString *error);
    // The same over bytes already read.
    [[nodiscard]] static std::optional<VSCodeTheme> decode(const QByteArray &bytes, QString *error);
    // Removes // and /* */ comments outside strings; nothing else changes.
    [[nodiscard]] static QString stripComments(const QString &text);

    // "colors" as texts: a list gives its first element; empty lists and maps are left out.
    [[nodiscard]] std::optional<QMap<QString, QString>> colors() const;
    // The theme; unusable rules are skipped, so this never fails.
    [[nodiscard]] Theme toTheme() const;

    // "#RGB", "#RRGGBB" or "#RRGGBBAA" (white space around and any "#" ignored) in sRGB.
    [[nodiscard]] static std::optional<QColor> colorFromHex(const QString &text);

    // Theme files larger than this are refused unread.
    static constexpr qint64 kMaxFileBytes = 8 << 20;
};

#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One parameter of an automation action: a free text, or a choice among fixed values.
struct IntentParameter
{
    QString field; // "text", "hostname", "recordType"
    QString title; // "Text", "Domain or Hostname", "Record Type"
    // The values a choice may take, which are also what it shows; empty for a free text.
    QStringList choices;
    // What a choice holds until another is picked.
    QString initialValue;

    [[nodiscard]] bool isChoice() const { return !choices.isEmpty(); }
};

// What a value-returning action hands back: the text, or the error's description.
struct IntentResult
{
    QString value;
    std::optional<QString> error;

    [[nodiscard]] bool succeeded() const { return !error.has_value(); }
    [[nodiscard]] static IntentResult success(QString value) { return {std::move(value), {}}; }
    [[nodiscard]] static IntentResult failure(QString error) { return {{}, std::move(error)}; }
};

// An automation action: what it is called, what it takes, and what it does with its values (in
// the order of its parameters). An action either builds a link that opens a tool, or returns a
// value at once; never both. Definitions are plain values, built anew on each call of the
// catalogue, and safe to run on any thread.
struct AppIntent
{
    QString typeName; // "Base64EncodeIntent"
    QString title; // "Base64 Encode"
    QList<IntentParameter> parameters;
    // The summary line for these values; the title for an action without parameters.
    std::function<QString(const QStringList &values)> parameterSummary;

    // Tool-opening and DNS actions: the link to open, or nothing when none can be made.
    std::function<std::optional<QString>(const QStringList &values)> link;
    // Value-returning actions.
    std::function<IntentResult(const QStringList &values)> perform;
    // Actions whose value depends only on the UTF-8 bytes of their one text (the digests): the
    // same result over the bytes left on an open descriptor, read a part at a time, so an input
    // of any length or encoding is taken as it is.
    std::function<IntentResult(int fd)> performOnDescriptor;
    // Actions that transform their one text as UTF-8 (the encodings): the result is handed to
    // WRITE a part at a time, so a large input is never held as UTF-16 nor its result whole.
    // Nothing is written when the action fails; the error's description then.
    std::function<std::optional<QString>(QByteArrayView utf8,
                                         const std::function<void(QByteArrayView)> &write)>
        performOnUtf8;

    [[nodiscard]] bool opensTool() const { return bool(link); }
    // The command-line name: the title in lower case, words joined by "-" ("sha-256-hash").
    [[nodiscard]] QString commandName() const;
    // The parameters' values before the user gives any: empty texts, initial choices.
    [[nodiscard]] QStringList initialValues() const;
};

namespace AppIntents {

// Every action, tool-opening ones first, then the DNS actions, then the value-returning ones.
[[nodiscard]] QList<AppIntent> all();
// The action of that command name or type name; nothing when there is none.
[[nodiscard]] std::optional<AppIntent> find(const QString &name);

// The common shape of an action that opens a tool with one text: the link has HOST and one query
// item KEY whose value is the text, and the summary is SUMMARY_PREFIX followed by the text.
[[nodiscard]] AppIntent toolOpening(QString typeName, QString title, QString field,
                                    QString parameterTitle, QString summaryPrefix, QString host,
                                    QString key);
// A value-returning action of one text titled "Text", summarised as SUMMARY_PREFIX and the text.
[[nodiscard]] AppIntent textValue(QString typeName, QString title, QString summaryPrefix,
                                  std::function<IntentResult(const QString &text)> perform);

} // namespace AppIntents

// The actions of each tool, one file each.
[[nodiscard]] AppIntent openCronInspectorIntent();
[[nodiscard]] AppIntent openHTMLEditorIntent();
[[nodiscard]] AppIntent openIPLocationIntent();
[[nodiscard]] AppIntent openJSONEditorIntent();
[[nodiscard]] AppIntent openMarkdownEditorIntent();
[[nodiscard]] AppIntent openRegexTesterIntent();
[[nodiscard]] AppIntent openSVGEditorIntent();
[[nodiscard]] AppIntent openTextInspectorIntent();
[[nodiscard]] AppIntent openTimeInspectorIntent();
[[nodiscard]] AppIntent openURLEditorIntent();
[[nodiscard]] AppIntent whoisIntent();
[[nodiscard]] QList<AppIntent> dnsIntents();
[[nodiscard]] QList<AppIntent> encoderIntents();
[[nodiscard]] QList<AppIntent> hasherIntents();
[[nodiscard]] QList<AppIntent> passwordGeneratorIntents();

#pragma once

#include "Registry/Module.h"

#include <QString>

#include <optional>

// The application's notification names, declared once. Each string equals its identifier.
// Objects: nothing, a Module, a file QUrl, a QString, a DNSInspectorRequest or a QColor; an
// observer checks the object's type first and ignores anything else.
namespace Notifications {

#define BRINDLEX_NOTIFICATION(name) inline const QString name = QStringLiteral(#name)

// General
BRINDLEX_NOTIFICATION(selectModule);
BRINDLEX_NOTIFICATION(showModuleSwitcher);
BRINDLEX_NOTIFICATION(toggleSidebar);
BRINDLEX_NOTIFICATION(showMainWindow);
BRINDLEX_NOTIFICATION(workspaceMetadataChanged);
BRINDLEX_NOTIFICATION(appAppearanceChanged);
BRINDLEX_NOTIFICATION(showFind);
BRINDLEX_NOTIFICATION(findNext);
BRINDLEX_NOTIFICATION(findPrevious);

// Inputs handed to tools by links and the status item
BRINDLEX_NOTIFICATION(whoisLookup);
BRINDLEX_NOTIFICATION(ipLookup);
BRINDLEX_NOTIFICATION(dnsInspectorRequest);
BRINDLEX_NOTIFICATION(performDNSInspectorRequest);
BRINDLEX_NOTIFICATION(setURLEditorInput);
BRINDLEX_NOTIFICATION(setTimeInspectorInput);
BRINDLEX_NOTIFICATION(setCronInspectorExpression);
BRINDLEX_NOTIFICATION(setRegexPattern);
BRINDLEX_NOTIFICATION(setTextInspectorInput);
BRINDLEX_NOTIFICATION(setPickedColor);

// Document tools
BRINDLEX_NOTIFICATION(csvNewDocument);
BRINDLEX_NOTIFICATION(csvOpenFile);
BRINDLEX_NOTIFICATION(csvSaveFile);
BRINDLEX_NOTIFICATION(csvSaveAsFile);
BRINDLEX_NOTIFICATION(csvLoadFromFile);
BRINDLEX_NOTIFICATION(jsonNewDocument);
BRINDLEX_NOTIFICATION(jsonOpenFile);
BRINDLEX_NOTIFICATION(jsonSaveFile);
BRINDLEX_NOTIFICATION(jsonSaveAsFile);
BRINDLEX_NOTIFICATION(jsonLoadFromFile);
BRINDLEX_NOTIFICATION(jsonSetInput);
BRINDLEX_NOTIFICATION(markdownNewDocument);
BRINDLEX_NOTIFICATION(markdownOpenFile);
BRINDLEX_NOTIFICATION(markdownSaveFile);
BRINDLEX_NOTIFICATION(markdownSaveAsFile);
BRINDLEX_NOTIFICATION(markdownLoadFromFile);
BRINDLEX_NOTIFICATION(markdownSetInput);
BRINDLEX_NOTIFICATION(htmlNewDocument);
BRINDLEX_NOTIFICATION(htmlOpenFile);
BRINDLEX_NOTIFICATION(htmlSaveFile);
BRINDLEX_NOTIFICATION(htmlSaveAsFile);
BRINDLEX_NOTIFICATION(htmlLoadFromFile);
BRINDLEX_NOTIFICATION(htmlSetInput);
BRINDLEX_NOTIFICATION(svgNewDocument);
BRINDLEX_NOTIFICATION(svgOpenFile);
BRINDLEX_NOTIFICATION(svgSaveFile);
BRINDLEX_NOTIFICATION(svgSaveAsFile);
BRINDLEX_NOTIFICATION(svgSetInput);
BRINDLEX_NOTIFICATION(httpNewDocument);
BRINDLEX_NOTIFICATION(httpOpenFile);
BRINDLEX_NOTIFICATION(httpSaveFile);
BRINDLEX_NOTIFICATION(httpSaveAsFile);
BRINDLEX_NOTIFICATION(httpLoadFromFile);

#undef BRINDLEX_NOTIFICATION

// The file commands a document tool answers. SetInput carries a link's text (any web page can
// send one): a tool with unsaved edits asks the unsaved-changes question before it takes it.
enum class DocumentVerb { NewDocument, OpenFile, SaveFile, SaveAsFile, LoadFromFile, SetInput };

// The tool's name for VERB ("jsonSaveFile"), or nothing when the tool is not a document tool or
// has no such notification (the SVG editor loads no files, the CSV editor and HTTP client take
// no input text).
[[nodiscard]] std::optional<QString> documentNotification(Module module, DocumentVerb verb);

} // namespace Notifications

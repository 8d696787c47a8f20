#include "Modules/Text/HTMLEditor/HTMLEditorViewModel.h"

#include "Components/FileState/DocumentCommandObservers.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Text/HTMLEditor/HTMLFormatter.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Services/HTMLMinifierService.h"
#include "Services/JSBeautifyService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const QString kDidLoadTemplate = QStringLiteral("html.didLoadTemplate");

} // namespace

const DocumentDescription &HTMLEditorViewModel::description()
{
    static const DocumentDescription described
        = DocumentDescription::forTool(Module::htmlEditor, QStringLiteral("html"), QStringLiteral("HTML"),
                                       QStringLiteral("html"), RecentList::HTMLEditor)
              .withFiles({QStringLiteral("HTML files (*.html *.htm)")}, {QStringLiteral("HTML files (*.html)")},
                         QStringLiteral("html"));
    return described;
}

HTMLTextCommandServices HTMLTextCommandServices::scriptServices()
{
    HTMLTextCommandServices services;
    services.format = [](const QString &text) -> std::optional<QString> {
        auto result = JSBeautifyService::shared().formatHTML(text);
        if (!result)
            return std::nullopt;
        return std::move(result).value();
    };
    services.minify = [](const QString &text) -> std::optional<QString> {
        auto result = HTMLMinifierService::shared().minifyHTML(text);
        if (!result)
            return std::nullopt;
        return std::move(result).value();
    };
    return services;
}

const QString &HTMLEditorViewModel::newDocumentTemplate()
{
    static const QString text = QStringLiteral(
        "<!doctype html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "    <meta charset=\"utf-8\">\n"
        "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "    <title>Untitled</title>\n"
        "    <style>:root { color-scheme: light dark; }</style>\n"
        "</head>\n"
        "<body>\n"
        "    <h1>Hello, HTML</h1>\n"
        "</body>\n"
        "</html>");
    return text;
}

HTMLEditorViewModel::HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, QObject *parent)
    : HTMLEditorViewModel(std::move(windowID), host, UserDefaults::standard(),
                          HTMLTextCommandServices::scriptServices(), parent)
{
}

HTMLEditorViewModel::HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, UserDefaults &defaults,
                                         HTMLTextCommandServices services, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_services(std::move(services))
{
    DocumentHooks hooks;
    hooks.liveText = [this] { return currentEditorSnapshot(); };
    hooks.newDocumentText = [] { return newDocumentTemplate(); };
    hooks.holdsNothingToLose = [this] { return !hasUnsavedChanges(); };
    hooks.willReplaceText = [this] { m_hasUnreportedEdit = false; };
    hooks.didReplaceText = [this](const QString &text) { setPreviewText(text); };
    hooks.didSave = [this](const QString &text) {
        m_hasUnreportedEdit = false;
        setPreviewText(text);
    };
    hooks.takePendingEdits = [this] {
        // Typing the editor has not reported yet counts as an edit.
        if (m_hasUnreportedEdit)
            editorBecameIdle(currentEditorText());
    };
    m_session = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_session, &DocumentSession::changed, this, &HTMLEditorViewModel::changed);
    connect(m_session, &DocumentSession::editorTextReplaced, this, &HTMLEditorViewModel::editorTextReplaced);
    connect(m_session, &DocumentSession::findCommandIssued, this, &HTMLEditorViewModel::findCommandIssued);
}

HTMLEditorViewModel::~HTMLEditorViewModel() = default;

// Settings -------------------------------------------------------------------------------------

QString HTMLEditorViewModel::input() const
{
    return m_session->storedText();
}

std::optional<QString> HTMLEditorViewModel::currentFilePath() const
{
    return m_session->currentFilePath();
}

bool HTMLEditorViewModel::showPreview() const
{
    return m_defaults.boolValue(key("showPreview"), false);
}

void HTMLEditorViewModel::setShowPreview(bool show)
{
    if (show == showPreview())
        return;
    m_defaults.setBool(key("showPreview"), show);
    Q_EMIT changed();
}

bool HTMLEditorViewModel::showLineNumbers() const
{
    return m_defaults.boolValue(key("showLineNumbers"), true);
}

void HTMLEditorViewModel::setShowLineNumbers(bool show)
{
    if (show == showLineNumbers())
        return;
    m_defaults.setBool(key("showLineNumbers"), show);
    Q_EMIT changed();
}

bool HTMLEditorViewModel::wordWrap() const
{
    return m_defaults.boolValue(key("wordWrap"), true);
}

void HTMLEditorViewModel::setWordWrap(bool wrap)
{
    if (wrap == wordWrap())
        return;
    m_defaults.setBool(key("wordWrap"), wrap);
    Q_EMIT changed();
}

bool HTMLEditorViewModel::didLoadTemplate() const
{
    return m_defaults.boolValue(kDidLoadTemplate, false);
}

// State ----------------------------------------------------------------------------------------

bool HTMLEditorViewModel::hasUnsavedChanges() const
{
    if (!isDirty() && !m_hasUnreportedEdit)
        return false;
    if (currentFilePath())
        return true;
    // An untitled draft that is empty or the untouched template holds nothing to lose.
    const QString text = m_hasUnreportedEdit ? currentEditorText() : input();
    return !text.isEmpty() && text != newDocumentTemplate();
}

QString HTMLEditorViewModel::viewTitle() const
{
    return m_session->title();
}

std::optional<QString> HTMLEditorViewModel::previewBaseFolder() const
{
    const std::optional<QString> path = currentFilePath();
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).absolutePath();
}

bool HTMLEditorViewModel::isChangedOnDisk() const
{
    return m_session->isChangedOnDisk();
}

void HTMLEditorViewModel::appear()
{
    m_session->appear();
    const QString text = input();
    // An untitled draft lives only in the window: text of the user's own stays unsaved after a
    // relaunch, so New or Open asks before replacing it.
    if (!currentFilePath())
        m_session->setDirty(!text.isEmpty() && text != newDocumentTemplate());
    setPreviewText(text);
    if (!didLoadTemplate() && text.isEmpty()) {
        m_session->replaceText(newDocumentTemplate(), false);
        m_defaults.setBool(kDidLoadTemplate, true);
    }
    Q_EMIT changed();
}

void HTMLEditorViewModel::setPreviewText(const QString &text)
{
    m_previewText = text;
    Q_EMIT previewTextChanged();
}

// Text hand-over -----------------------------------------------------------------------------

void HTMLEditorViewModel::setLiveTextSource(std::function<TextSnapshot()> source)
{
    m_liveText = std::move(source);
}

QString HTMLEditorViewModel::currentEditorText() const
{
    return currentEditorSnapshot().toString();
}

TextSnapshot HTMLEditorViewModel::currentEditorSnapshot() const
{
    if (m_liveText)
        return m_liveText();
    return TextSnapshot(m_previewText);
}

void HTMLEditorViewModel::replaceInput(const QString &text, bool isDirty)
{
    m_session->replaceText(text, isDirty);
}

void HTMLEditorViewModel::editorTextChanged(const QString &text)
{
    m_hasUnreportedEdit = true;
    m_session->storeText(text);
}

void HTMLEditorViewModel::editorBecameIdle(const QString &text)
{
    m_hasUnreportedEdit = false;
    m_session->setDirty(true);
    setPreviewText(text);
    Q_EMIT changed();
}

// Format and Minify ----------------------------------------------------------------------------

void HTMLEditorViewModel::formatHTML()
{
    runTextCommand(false);
}

void HTMLEditorViewModel::minifyHTML()
{
    runTextCommand(true);
}

void HTMLEditorViewModel::runTextCommand(bool minify)
{
    const QString source = currentEditorText();
    const auto service = minify ? m_services.minify : m_services.format;
    ++m_textCommandsRunning;
    QPointer<HTMLEditorViewModel> self(this);
    QThreadPool::globalInstance()->start([self, source, service, minify] {
        std::optional<QString> result = service ? service(source) : std::nullopt;
        QString text;
        if (result)
            text = minify ? HTMLFormatter::normalizeInlineCode(*result) : std::move(*result);
        else
            text = minify ? HTMLFormatter::minify(source) : HTMLFormatter::format(source);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, source, text = std::move(text)] {
            if (!self)
                return;
            --self->m_textCommandsRunning;
            // Typing since the command started wins over its result.
            if (self->currentEditorText() == source)
                self->m_session->replaceText(text, true, true);
            else
                Q_EMIT self->changed();
        }, Qt::QueuedConnection);
    });
    Q_EMIT changed();
}

// Find -----------------------------------------------------------------------------------------

void HTMLEditorViewModel::showFind()
{
    m_session->showFind();
}

void HTMLEditorViewModel::openFind()
{
    m_session->openFind();
}

void HTMLEditorViewModel::findNext()
{
    m_session->findNext();
}

void HTMLEditorViewModel::findPrevious()
{
    m_session->findPrevious();
}

void HTMLEditorViewModel::closeFind()
{
    m_session->closeFind();
}

void HTMLEditorViewModel::selectFindMatch(const std::optional<TextRange> &range)
{
    m_session->selectFindMatch(range);
}

// Documents --------------------------------------------------------------------------------------

void HTMLEditorViewModel::requestDiscardingChanges(std::function<void()> action)
{
    m_session->requestDiscardingChanges(std::move(action));
}

void HTMLEditorViewModel::startNewDocument()
{
    m_session->startNewDocument();
}

void HTMLEditorViewModel::createNewDocument()
{
    m_session->createNewDocument();
}

void HTMLEditorViewModel::receiveLinkInput(const QString &text)
{
    m_session->receiveText(text);
}

void HTMLEditorViewModel::openFile()
{
    m_session->openFile();
}

void HTMLEditorViewModel::presentOpenPanel()
{
    m_session->presentOpenPanel();
}

void HTMLEditorViewModel::openRecentFile(const RecentURLItem &item)
{
    m_session->openRecentFile(item);
}

void HTMLEditorViewModel::openRecentFileWithoutConfirmation(const RecentURLItem &item)
{
    m_session->openRecentFileWithoutConfirmation(item);
}

QString HTMLEditorViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_session->recentFileTitle(item);
}

void HTMLEditorViewModel::clearRecentFiles()
{
    m_session->clearRecentFiles();
}

bool HTMLEditorViewModel::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                                   const std::optional<QUuid> &replacing)
{
    return m_session->loadFile(path, bookmarkData, replacing);
}

void HTMLEditorViewModel::saveFile(std::function<void(bool)> completion)
{
    m_session->saveFile(std::move(completion));
}

void HTMLEditorViewModel::saveAsFile(std::function<void(bool)> completion)
{
    m_session->saveAsFile(std::move(completion));
}

bool HTMLEditorViewModel::writeFile(const QString &path, bool recordAsRecent)
{
    return m_session->writeFile(path, recordAsRecent);
}

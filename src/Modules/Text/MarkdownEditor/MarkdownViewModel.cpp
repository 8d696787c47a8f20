#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"

#include "Components/FileState/DocumentCommandObservers.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Text/MarkdownEditor/MarkdownFrontmatter.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const QString kDidLoadDemo = QStringLiteral("markdown.didLoadDemo");

} // namespace

const DocumentDescription &MarkdownViewModel::description()
{
    static const DocumentDescription described = [] {
        DocumentDescription d = DocumentDescription::forTool(Module::markdown, QStringLiteral("markdown"),
                                                             QStringLiteral("Markdown"), QStringLiteral("md"),
                                                             RecentList::MarkdownEditor);
        d.openFilters = {QStringLiteral("Markdown files (*.md *.markdown)")};
        return d;
    }();
    return described;
}

MarkdownViewModel::MarkdownViewModel(QString windowID, MarkdownDocumentHost *host, QObject *parent)
    : MarkdownViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

MarkdownViewModel::MarkdownViewModel(QString windowID, MarkdownDocumentHost *host, UserDefaults &defaults,
                                     QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    DocumentHooks hooks;
    hooks.liveText = [this] { return currentEditorSnapshot(); };
    hooks.holdsNothingToLose = [this] { return !hasUnsavedChanges(); };
    hooks.willReplaceText = [this] { m_isUpdatingInput = true; };
    hooks.didReplaceText = [this](const QString &) { clearUpdatingNextTurn(); };
    m_session = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_session, &DocumentSession::changed, this, &MarkdownViewModel::changed);
    connect(m_session, &DocumentSession::editorTextReplaced, this, &MarkdownViewModel::editorTextVersionChanged);
    connect(m_session, &DocumentSession::inputRevisionChanged, this, &MarkdownViewModel::inputRevisionChanged);
    connect(m_session, &DocumentSession::findCommandIssued, this, &MarkdownViewModel::findCommandIssued);
}

MarkdownViewModel::~MarkdownViewModel() = default;

QString MarkdownViewModel::demoText()
{
    static const QString text = [] {
        QFile file(QString::fromLatin1(demoResource));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return StringExtensions::decodeUtf8(file.readAll()).value_or(QString());
    }();
    return text;
}

// Settings -----------------------------------------------------------------------------------

QString MarkdownViewModel::input() const
{
    return m_session->storedText();
}

std::optional<QString> MarkdownViewModel::currentFilePath() const
{
    return m_session->currentFilePath();
}

bool MarkdownViewModel::showLineNumbers() const
{
    return m_defaults.boolValue(key("showLineNumbers"), true);
}

void MarkdownViewModel::setShowLineNumbers(bool show)
{
    if (!m_session->keepsWindowState())
        return;
    m_defaults.setBool(key("showLineNumbers"), show);
    Q_EMIT changed();
}

bool MarkdownViewModel::wordWrap() const
{
    return m_defaults.boolValue(key("wordWrap"), true);
}

void MarkdownViewModel::setWordWrap(bool wrap)
{
    if (!m_session->keepsWindowState())
        return;
    m_defaults.setBool(key("wordWrap"), wrap);
    Q_EMIT changed();
}

bool MarkdownViewModel::showPreview() const
{
    return m_defaults.boolValue(key("showPreview"), true);
}

void MarkdownViewModel::setShowPreview(bool show)
{
    if (!m_session->keepsWindowState())
        return;
    m_defaults.setBool(key("showPreview"), show);
    Q_EMIT changed();
}

bool MarkdownViewModel::synchronizeScrolling() const
{
    return m_defaults.boolValue(key("synchronizeScrolling"), false);
}

void MarkdownViewModel::setSynchronizeScrolling(bool on)
{
    if (!m_session->keepsWindowState())
        return;
    m_defaults.setBool(key("synchronizeScrolling"), on);
    Q_EMIT changed();
}

bool MarkdownViewModel::didLoadDemo() const
{
    return m_defaults.boolValue(kDidLoadDemo, false);
}

// Derived state --------------------------------------------------------------------------------

MarkdownDocumentState MarkdownViewModel::documentState() const
{
    if (!currentFilePath())
        return MarkdownDocumentState::draft;
    return isDirty() ? MarkdownDocumentState::dirty : MarkdownDocumentState::clean;
}

QString MarkdownViewModel::viewTitle() const
{
    return m_session->title();
}

bool MarkdownViewModel::isUnsavedDraft() const
{
    if (currentFilePath())
        return false;
    const QString text = currentEditorText();
    return !text.isEmpty() && text != demoText();
}

QString MarkdownViewModel::previewMarkdown() const
{
    return MarkdownFrontmatter::body(input());
}

// Appearance -----------------------------------------------------------------------------------

void MarkdownViewModel::appear()
{
    m_session->appear();
    if (!didLoadDemo() && input().isEmpty()) {
        const QString demo = demoText();
        if (!demo.isEmpty()) {
            replaceInput(demo, false);
            m_defaults.setBool(kDidLoadDemo, true);
        }
    }
    Q_EMIT changed();
}

// Text hand-over -------------------------------------------------------------------------------

QString MarkdownViewModel::currentEditorText() const
{
    if (const auto bridge = m_editorBridge.lock())
        return bridge->currentText();
    return input();
}

TextSnapshot MarkdownViewModel::currentEditorSnapshot() const
{
    if (const auto bridge = m_editorBridge.lock())
        return bridge->currentSnapshot();
    return TextSnapshot(input());
}

void MarkdownViewModel::clearUpdatingNextTurn()
{
    const int generation = ++m_updatingGeneration;
    QPointer<MarkdownViewModel> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self && self->m_updatingGeneration == generation)
            self->m_isUpdatingInput = false;
    });
}

void MarkdownViewModel::persistEditorText(const QString &text)
{
    if (text == input())
        return;
    m_isUpdatingInput = true;
    // The tool made this change, so the editor keeps its text, and find searches the new one.
    m_session->storeText(text);
    clearUpdatingNextTurn();
}

void MarkdownViewModel::replaceInput(const QString &text, bool isDirty)
{
    m_session->replaceText(text, isDirty);
}

void MarkdownViewModel::editorTextChanged(const QString &text)
{
    const bool wasUpdating = m_isUpdatingInput;
    persistEditorText(text);
    if (!wasUpdating && currentFilePath())
        m_session->setDirty(true);
}

// Synchronised scrolling -----------------------------------------------------------------------

void MarkdownViewModel::editorScrolled(double progress)
{
    if (!synchronizeScrolling() || !showPreview())
        return;
    if (const auto bridge = m_previewBridge.lock())
        bridge->applyScrollProgress(progress);
}

void MarkdownViewModel::previewScrolled(double progress)
{
    if (!synchronizeScrolling() || !showPreview())
        return;
    if (const auto bridge = m_editorBridge.lock())
        bridge->applyScrollProgress(progress);
}

// Documents ------------------------------------------------------------------------------------

void MarkdownViewModel::requestDiscardingChanges(std::function<void()> action)
{
    m_session->requestDiscardingChanges(std::move(action));
}

void MarkdownViewModel::startNewDocument()
{
    m_session->startNewDocument();
}

void MarkdownViewModel::createNewDocument()
{
    m_session->createNewDocument();
}

void MarkdownViewModel::openFile()
{
    m_session->openFile();
}

void MarkdownViewModel::presentOpenPanel()
{
    m_session->presentOpenPanel();
}

bool MarkdownViewModel::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                                 const std::optional<QUuid> &replacing)
{
    return m_session->loadFile(path, bookmarkData, replacing);
}

void MarkdownViewModel::saveFile(std::function<void(bool)> completion)
{
    m_session->saveFile(std::move(completion));
}

bool MarkdownViewModel::writeCurrentFile(const QString &path)
{
    return m_session->writeFile(path, false);
}

void MarkdownViewModel::saveAsFile(std::function<void(bool)> completion)
{
    m_session->saveAsFile(std::move(completion));
}

void MarkdownViewModel::reloadCurrentFile()
{
    m_session->reloadCurrentFile();
}

void MarkdownViewModel::requestReload()
{
    if (!currentFilePath())
        return;
    if (isDirty()) {
        m_isReloadConfirmationPresented = true;
        Q_EMIT changed();
        return;
    }
    reloadCurrentFile();
}

void MarkdownViewModel::confirmReload()
{
    m_isReloadConfirmationPresented = false;
    reloadCurrentFile();
    Q_EMIT changed();
}

void MarkdownViewModel::cancelReload()
{
    m_isReloadConfirmationPresented = false;
    Q_EMIT changed();
}

void MarkdownViewModel::openRecentFile(const RecentURLItem &item)
{
    m_session->openRecentFile(item);
}

void MarkdownViewModel::openRecentFileWithoutConfirmation(const RecentURLItem &item)
{
    m_session->openRecentFileWithoutConfirmation(item);
}

QString MarkdownViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_session->recentFileTitle(item);
}

void MarkdownViewModel::clearRecentFiles()
{
    m_session->clearRecentFiles();
}

void MarkdownViewModel::loadFromOutside(const QString &path)
{
    m_session->loadFromOutside(path);
}

void MarkdownViewModel::setInputFromLink(const QString &text)
{
    m_session->receiveText(text);
}

// Find -----------------------------------------------------------------------------------------

void MarkdownViewModel::openFind()
{
    m_session->openFind();
}

void MarkdownViewModel::findNext()
{
    m_session->findNext();
}

void MarkdownViewModel::findPrevious()
{
    m_session->findPrevious();
}

void MarkdownViewModel::showFind()
{
    m_session->showFind();
}

void MarkdownViewModel::closeFind()
{
    m_session->closeFind();
}

void MarkdownViewModel::selectFindMatch(const std::optional<TextRange> &range)
{
    m_session->selectFindMatch(range);
}


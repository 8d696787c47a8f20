#include "Components/Document/DocumentWindowHost.h"

#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/Document/DocumentSession.h"
#include "Components/FileState/ExternalSaveConflictPrompt.h"
#include "Components/FileState/PromptDialog.h"
#include "Components/FileState/UnsavedChangesPrompt.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/FrontToolCommands.h"
#include "Components/PaletteIcons.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFileDialog *makeFileDialog(QWidget *parent, const QString &title, const QString &name,
                            std::function<void(std::optional<QString>)> completion)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto shared = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [shared](const QString &path) {
        if (auto done = std::exchange(*shared, nullptr))
            done(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [shared](int) {
        if (auto done = std::exchange(*shared, nullptr))
            done(std::nullopt);
    });
    return dialog;
}

} // namespace

DocumentWindowHost::DocumentWindowHost(QWidget *view, DocumentDescription description)
    : m_view(view), m_description(std::move(description))
{
}

QWidget *DocumentWindowHost::dialogParent() const
{
    QWidget *active = QApplication::activeWindow();
    if (active)
        return active;
    return m_view ? m_view->window() : nullptr;
}

bool DocumentWindowHost::hasKeyWindow() const
{
    // Without a window manager no window is ever active; the view's own window then serves.
    return QApplication::activeWindow() != nullptr || (m_view && m_view->window()->isVisible());
}

bool DocumentWindowHost::isKeyWindow() const
{
    if (!m_view)
        return false;
    if (m_view->window()->isActiveWindow())
        return true;
    return QApplication::activeWindow() == nullptr && m_view->window()->isVisible();
}

bool DocumentWindowHost::isOnScreen() const
{
    return m_view && m_view->isVisible();
}

void DocumentWindowHost::presentOpenPanel(std::function<void(std::optional<QString>)> completion)
{
    QFileDialog *dialog = makeFileDialog(dialogParent(), m_description.openPanelTitle,
                                         m_description.objectNamePrefix + QStringLiteral("OpenPanel"),
                                         std::move(completion));
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (m_description.openPanelShowsHiddenFiles)
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (!m_description.openFilters.isEmpty())
        dialog->setNameFilters(m_description.openFilters);
    dialog->open();
}

void DocumentWindowHost::presentSavePanel(const QString &proposedName,
                                          std::function<void(std::optional<QString>)> completion)
{
    QFileDialog *dialog = makeFileDialog(dialogParent(), m_description.savePanelTitle,
                                         m_description.objectNamePrefix + QStringLiteral("SavePanel"),
                                         std::move(completion));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!m_description.saveFilters.isEmpty())
        dialog->setNameFilters(m_description.saveFilters);
    if (!m_description.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(m_description.defaultSuffix);
    dialog->selectFile(proposedName);
    dialog->open();
}

void DocumentWindowHost::showAlert(const QString &title, const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, dialogParent());
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    box->setObjectName(m_description.objectNamePrefix + QStringLiteral("Alert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void DocumentWindowHost::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(text);
}

void DocumentAnsweringHost::presentOpenPanel(std::function<void(std::optional<QString>)> completion)
{
    if (answerOpenPanel)
        completion(answerOpenPanel());
    else
        m_window.presentOpenPanel(std::move(completion));
}

void DocumentAnsweringHost::presentSavePanel(const QString &proposedName,
                                             std::function<void(std::optional<QString>)> completion)
{
    if (answerSavePanel)
        completion(answerSavePanel(proposedName));
    else
        m_window.presentSavePanel(proposedName, std::move(completion));
}

void DocumentAnsweringHost::showAlert(const QString &title, const QString &message)
{
    if (answerAlert)
        answerAlert(title, message);
    else
        m_window.showAlert(title, message);
}

namespace DocumentViewKit {

void claimMenuCommands(QWidget *view, DocumentSession *session)
{
    FrontToolCommands &front = FrontToolCommands::shared();
    QPointer<DocumentSession> target(session);
    const auto to = [target](void (DocumentSession::*command)()) {
        return [target, command] {
            if (target)
                (target.data()->*command)();
        };
    };
    if (session->description().offersNewDocument)
        front.claim(view, ToolCommand::newDocument, to(&DocumentSession::startNewDocument));
    front.claim(view, ToolCommand::openFile, to(&DocumentSession::openFile));
    if (!session->description().readOnly) {
        front.claim(view, ToolCommand::save, [target] {
            if (target)
                target->saveFile();
        });
        front.claim(view, ToolCommand::saveAs, [target] {
            if (target)
                QTimer::singleShot(0, target, [target] {
                    if (target)
                        target->saveAsFile();
                });
        });
    }
    if (!session->description().offersFind)
        return;
    front.claim(view, ToolCommand::find, to(&DocumentSession::openFind));
    front.claim(view, ToolCommand::findNext, to(&DocumentSession::findNext));
    front.claim(view, ToolCommand::findPrevious, to(&DocumentSession::findPrevious));
}

void attach(QWidget *view, DocumentSession *session)
{
    QPointer<DocumentSession> target(session);
    confirmUnsavedChanges(view, session->unsavedChanges(), [target](std::function<void(bool)> completion) {
        if (target)
            target->saveFile(std::move(completion));
        else
            completion(false);
    });
    confirmExternalSaveConflict(view, session->saveConflict());
    claimMenuCommands(view, session);
}

void updateFindBar(QPointer<TextFindBar> &bar, DocumentSession *session, QWidget *pane, QVBoxLayout *layout,
                   std::optional<int> revision)
{
    const int searched = revision.value_or(session->inputRevision());
    if (!session->isFindVisible()) {
        delete bar;
        bar = nullptr;
        return;
    }
    if (!bar) {
        TextFindBar::TextInputs inputs;
        inputs.revision = searched;
        inputs.command = session->findCommand();
        QPointer<DocumentSession> target(session);
        inputs.sourceSnapshot = [target] { return target ? target->currentSnapshot() : TextSnapshot(); };
        inputs.onSelect = [target](const std::optional<TextRange> &range) {
            if (target)
                target->selectFindMatch(range);
        };
        inputs.onClose = [target] {
            if (target)
                QTimer::singleShot(0, target, &DocumentSession::closeFind);
        };
        bar = new TextFindBar(std::move(inputs), pane);
        layout->insertWidget(0, bar);
        return;
    }
    bar->setCommand(session->findCommand());
    bar->setRevision(searched);
}

QMenu *addMenuButton(QToolBar *toolbar, const QString &name, const QString &icon, const QString &text,
                     const QString &help)
{
    auto *button = new QToolButton(toolbar);
    button->setObjectName(name);
    PaletteIcons::follow(button, icon, QPalette::WindowText);
    button->setText(text);
    button->setToolTip(help);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    button->setMenu(menu);
    toolbar->addWidget(button);
    return menu;
}

void takeReplacedText(CodeEditorView *editor, const DocumentSession *session)
{
    if (!editor)
        return;
    if (session->lastReplacementIsEdit())
        editor->setTextAsEdit(session->storedText(), session->editorTextVersion());
    else
        editor->setText(session->storedText(), session->editorTextVersion());
}

} // namespace DocumentViewKit

#include "Components/Document/DocumentToolbar.h"

#include "Components/Document/DocumentSession.h"
#include "Components/Document/DocumentWindowHost.h"
#include "Components/PaletteIcons.h"
#include "Components/RecentFilesMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {

// The toolbar repeats key equivalents the menus hold; it shows them in its tooltips only.
QString tooltip(const QString &help, const QString &keys)
{
    return help + QStringLiteral(" (") + keys + u')';
}

// HANDLER runs while SESSION lives; the session's own COMMAND when the tool gives none.
QAction *addCommand(QToolBar *toolbar, DocumentSession *session, const QString &name, const QString &icon,
                    const QString &text, const QString &help, const std::function<void()> &handler,
                    void (*command)(DocumentSession *))
{
    QAction *action = toolbar->addAction(text);
    // Icons follow the toolbar's palette, so a theme switch redraws them at once.
    PaletteIcons::follow(action, icon, toolbar);
    action->setObjectName(name);
    action->setToolTip(help);
    if (handler)
        QObject::connect(action, &QAction::triggered, session, handler);
    else
        QObject::connect(action, &QAction::triggered, session, [session, command] { command(session); });
    return action;
}

} // namespace

namespace DocumentToolbar {

QMenu *addFileCommands(QToolBar *toolbar, DocumentSession *session, const DocumentToolbarCommands &commands)
{
    addCommand(toolbar, session, commands.prefix + QStringLiteral("New"), QStringLiteral("icons8-file"),
               QStringLiteral("New"),
               tooltip(QStringLiteral("Create a new ") + commands.noun + QStringLiteral(" document."),
                       QStringLiteral("Ctrl+N")),
               commands.newDocument, [](DocumentSession *s) { s->startNewDocument(); });

    QMenu *open = DocumentViewKit::addMenuButton(toolbar, commands.prefix + QStringLiteral("Open"),
                                                 QStringLiteral("icons8-folder"), QStringLiteral("Open"),
                                                 QStringLiteral("Open an existing ") + commands.noun
                                                     + QStringLiteral(" file."));
    QPointer<DocumentSession> target(session);
    const auto fill = [open, target] {
        if (!target)
            return;
        RecentFilesMenu::fill(
            open, target->recentFiles(),
            [target] {
                if (target)
                    target->openFile();
            },
            [target](const RecentURLItem &item) {
                if (target)
                    target->openRecentFile(item);
            },
            [target] {
                if (target)
                    target->clearRecentFiles();
            });
    };
    QObject::connect(open, &QMenu::aboutToShow, session, fill);
    fill();

    addCommand(toolbar, session, commands.prefix + QStringLiteral("Save"), QStringLiteral("icons8-save"),
               QStringLiteral("Save"),
               tooltip(QStringLiteral("Save changes to the current file."), QStringLiteral("Ctrl+S")),
               commands.save, [](DocumentSession *s) { s->saveFile(); });
    toolbar->addSeparator();
    return open;
}

QAction *addFind(QToolBar *toolbar, DocumentSession *session, const DocumentToolbarCommands &commands)
{
    QAction *find = addCommand(toolbar, session, commands.prefix + QStringLiteral("Find"),
                               QStringLiteral("magnifyingglass"), QStringLiteral("Find"),
                               tooltip(QStringLiteral("Find in ") + commands.noun + u'.', QStringLiteral("Ctrl+F")),
                               commands.find, [](DocumentSession *s) { s->showFind(); });
    toolbar->addSeparator();
    return find;
}

QList<HighlightedRange> findMarks(const std::optional<TextRange> &match, const QPalette &palette)
{
    if (!match)
        return {};
    QColor selection = palette.color(QPalette::Highlight);
    selection.setAlphaF(0.45);
    return {{*match, selection}};
}

} // namespace DocumentToolbar

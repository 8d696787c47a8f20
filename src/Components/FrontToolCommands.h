#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QWidget;

// The commands a menu item holds the shortcut of and the tool in front may take over.
enum class ToolCommand {
    newDocument,
    openFile,
    save,
    saveAs,
    find,
    findNext,
    findPrevious,
    cut,
    copy,
    paste,
    selectAll,
};

// Routes the application's menu commands to the tool in front. The menu's QAction keeps the
// shortcut (one shortcut, one action per window); a tool claims a command for a widget of its own
// and, while that widget is in front, the menu item and its shortcut run the tool's handler
// instead of the menu's own behaviour:
//
//     FrontToolCommands::shared().claim(this, ToolCommand::openFile, [this] { openFile(); });
//
// "In front" means: the widget holds the keyboard focus or is an ancestor of the widget that
// does; for the document and find commands also any visible claiming widget in the active
// window (so Ctrl+S works with the focus in the sidebar). The clipboard commands (cut, copy,
// paste, select all) follow the focus only, and a focused widget with a slot of the command's
// name (a text field's copy()) runs it unless it claimed the command itself. Claims end with
// their widget or with release(). Main thread; the application owns the one instance.
class FrontToolCommands final : public QObject
{
    Q_OBJECT

public:
    static FrontToolCommands &shared();

    explicit FrontToolCommands(QObject *parent = nullptr);
    ~FrontToolCommands() override;

    // OWNER takes COMMAND while it is in front; a later claim of the same pair replaces it.
    void claim(QWidget *owner, ToolCommand command, std::function<void()> handler);
    void release(QWidget *owner, ToolCommand command);

    // Whether the tool in front takes COMMAND now (menu items use this for their enabled state).
    [[nodiscard]] bool isClaimed(ToolCommand command) const;
    // Runs the front claim of COMMAND; false when nothing in front takes it.
    bool perform(ToolCommand command);

    // Wires a menu ACTION: a click or its shortcut runs the front claim of COMMAND, else
    // FALLBACK (the menu's own behaviour).
    void route(QAction *action, ToolCommand command, std::function<void()> fallback);
    // Like route(), but only the shortcut goes to the tool in front: a click on the item
    // always runs FALLBACK (File > New > Markdown Document creates a Markdown document even
    // when the JSON editor is in front, while its Ctrl+N makes a new JSON document there).
    void routeShortcut(QAction *action, ToolCommand command, std::function<void()> fallback);

    // The slot a focused widget may offer for a clipboard command, or null for others.
    [[nodiscard]] static const char *focusSlot(ToolCommand command);
    [[nodiscard]] static bool followsFocusOnly(ToolCommand command);

Q_SIGNALS:
    // A claim came or went, or a claiming widget was shown or hidden.
    void claimsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Claim
    {
        QPointer<QWidget> owner;
        ToolCommand command;
        std::function<void()> handler;
    };
    // What runs COMMAND in front now: a claim's handler or a focused widget's slot.
    [[nodiscard]] std::function<void()> frontHandler(ToolCommand command) const;
    [[nodiscard]] const Claim *claimOf(const QWidget *owner, ToolCommand command) const;
    void prune();

    std::vector<Claim> m_claims;
};

#pragma once

#include "Registry/Module.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class ModuleSelection;
struct AppEnvironment;

// The tool host: the detail pane of a main window. It builds the selected screen's root view
// and nothing else, handing each tool what its Module::viewInput() says (the window identifier,
// the object store, the window's selection, or nothing). Only the selected tool's view exists:
// switching discards the previous view with all its on-screen state. The host does not watch
// the window identifier; the window builds a new host when its identifier changes.
class ModuleView final : public QWidget
{
    Q_OBJECT

public:
    ModuleView(ModuleSelection *selection, QString windowID, const AppEnvironment *environment,
               QWidget *parent = nullptr);

    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    [[nodiscard]] Module shownModule() const { return m_shown; }
    [[nodiscard]] QWidget *toolView() const { return m_view; }
    // The title the shown tool gives itself (its view's window title), empty when it sets none.
    [[nodiscard]] QString toolTitle() const;
    // Gives the keyboard to the shown tool's main input, unless the tool already holds it: the
    // input the tool focused itself, or else its first text field or editor. A tool without one
    // leaves the keyboard where it is.
    void focusTool();

Q_SIGNALS:
    void toolTitleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(Module module);

    QPointer<ModuleSelection> m_selection;
    const QString m_windowID;
    const AppEnvironment *m_environment;
    Module m_shown = Module::dashboard;
    QWidget *m_view = nullptr;
};

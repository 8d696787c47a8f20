#pragma once

#include "Registry/Module.h"

#include <QObject>

// A window's selected tool, shared as a two-way binding by the parts of that window that show or
// change it (sidebar, dashboard, quick switcher, menu commands through the focused values). The
// window owns it; a new window starts on the dashboard and the selection is never persisted.
class ModuleSelection final : public QObject
{
    Q_OBJECT

public:
    explicit ModuleSelection(QObject *parent = nullptr) : QObject(parent) { }

    [[nodiscard]] Module selectedModule() const { return m_module; }
    void setSelectedModule(Module module)
    {
        if (module == m_module)
            return;
        m_module = module;
        Q_EMIT selectedModuleChanged(module);
    }

Q_SIGNALS:
    void selectedModuleChanged(Module module);

private:
    Module m_module = Module::dashboard;
};

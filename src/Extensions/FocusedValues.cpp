#include "Extensions/FocusedValues.h"

FocusedValues &FocusedValues::shared()
{
    static FocusedValues *values = new FocusedValues;
    return *values;
}

FocusedValues::FocusedValues(QObject *parent) : QObject(parent) { }

void FocusedValues::setFocusedScene(FocusedSceneValues *scene, QObject *owner)
{
    if (scene == m_scene && owner == m_owner)
        return;
    if (m_owner)
        disconnect(m_owner, &QObject::destroyed, this, nullptr);
    m_scene = scene;
    m_owner = owner;
    if (owner) {
        connect(owner, &QObject::destroyed, this, [this] {
            m_scene = nullptr;
            Q_EMIT valuesChanged();
        });
    }
    Q_EMIT valuesChanged();
}

void FocusedValues::resignFocusedScene(FocusedSceneValues *scene)
{
    if (scene != m_scene || !m_scene)
        return;
    setFocusedScene(nullptr, nullptr);
}

void FocusedValues::sceneValuesChanged(FocusedSceneValues *scene)
{
    if (scene && scene == this->scene())
        Q_EMIT valuesChanged();
}

FocusedSceneValues *FocusedValues::scene() const
{
    return m_owner ? m_scene : nullptr;
}

bool FocusedValues::hasFocusedScene() const
{
    return scene() != nullptr;
}

std::optional<Module> FocusedValues::selectedModule() const
{
    if (auto *s = scene())
        return s->selectedModule();
    return std::nullopt;
}

bool FocusedValues::setSelectedModule(Module module)
{
    auto *s = scene();
    if (!s)
        return false;
    s->setSelectedModule(module);
    return true;
}

std::optional<QString> FocusedValues::windowID() const
{
    if (auto *s = scene())
        return s->windowID();
    return std::nullopt;
}

bool FocusedValues::setWindowID(const QString &windowID)
{
    auto *s = scene();
    if (!s)
        return false;
    s->setWindowID(windowID);
    return true;
}

std::optional<int> FocusedValues::workspaceMenuRefresh() const
{
    if (auto *s = scene())
        return s->workspaceMenuRefresh();
    return std::nullopt;
}

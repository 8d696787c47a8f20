#pragma once

#include "Registry/Module.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// What a main window publishes to the menu commands while it is the focused scene: a two-way
// binding to its selected tool and to its identifier, and its workspace-menu counter.
class FocusedSceneValues
{
public:
    virtual ~FocusedSceneValues() = default;

    [[nodiscard]] virtual Module selectedModule() const = 0;
    virtual void setSelectedModule(Module module) = 0;
    [[nodiscard]] virtual QString windowID() const = 0;
    virtual void setWindowID(const QString &windowID) = 0;
    [[nodiscard]] virtual int workspaceMenuRefresh() const = 0;
};

// The focused values of the application: those of the main window whose scene is focused, or
// nothing while no main window is (the About or Settings window in front, or no window at all).
// Main windows report themselves as they gain and lose focus; commands read and write through it.
class FocusedValues final : public QObject
{
    Q_OBJECT

public:
    static FocusedValues &shared();

    explicit FocusedValues(QObject *parent = nullptr);

    // SCENE (whose QObject is OWNER, which bounds its lifetime) is the focused scene now.
    void setFocusedScene(FocusedSceneValues *scene, QObject *owner);
    // Clears the focused scene if it is SCENE.
    void resignFocusedScene(FocusedSceneValues *scene);
    // The focused scene changed one of its values.
    void sceneValuesChanged(FocusedSceneValues *scene);

    [[nodiscard]] bool hasFocusedScene() const;
    [[nodiscard]] std::optional<Module> selectedModule() const;
    // Writes the binding; false when no main window is focused.
    bool setSelectedModule(Module module);
    [[nodiscard]] std::optional<QString> windowID() const;
    bool setWindowID(const QString &windowID);
    [[nodiscard]] std::optional<int> workspaceMenuRefresh() const;

Q_SIGNALS:
    // The focused scene changed, or one of its values did.
    void valuesChanged();

private:
    [[nodiscard]] FocusedSceneValues *scene() const;

    FocusedSceneValues *m_scene = nullptr;
    QPointer<QObject> m_owner;
};

#include "Components/PaletteIcons.h"

#include "Components/ShellIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

// Lives as a child of the widget whose palette it watches and redraws its icons on a change.
class PaletteIconWatcher final : public QObject
{
public:
    explicit PaletteIconWatcher(QWidget *source) : QObject(source), m_source(source)
    {
        setObjectName(QStringLiteral("paletteIconWatcher"));
        source->installEventFilter(this);
    }

    static PaletteIconWatcher *of(QWidget *source)
    {
        for (QObject *child : source->children()) {
            if (auto *watcher = dynamic_cast<PaletteIconWatcher *>(child))
                return watcher;
        }
        return new PaletteIconWatcher(source);
    }

    void add(std::function<bool(const QPalette &)> apply)
    {
        if (apply(m_source->palette()))
            m_appliers.push_back(std::move(apply));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_source && event->type() == QEvent::PaletteChange) {
            const QPalette palette = m_source->palette();
            // An applier whose target has gone answers false and is dropped.
            std::erase_if(m_appliers, [&](const auto &apply) { return !apply(palette); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_source;
    std::vector<std::function<bool(const QPalette &)>> m_appliers;
};

} // namespace

namespace PaletteIcons {

void follow(QAction *action, const QString &name, QWidget *source, QPalette::ColorRole role)
{
    if (!action || !source)
        return;
    QPointer<QAction> target(action);
    PaletteIconWatcher::of(source)->add([target, name, role](const QPalette &palette) {
        if (!target)
            return false;
        target->setIcon(shellIcon(name, palette.color(role)));
        return true;
    });
}

void follow(QAbstractButton *button, const QString &name, QPalette::ColorRole role)
{
    if (!button)
        return;
    QPointer<QAbstractButton> target(button);
    PaletteIconWatcher::of(button)->add([target, name, role](const QPalette &palette) {
        if (!target)
            return false;
        target->setIcon(shellIcon(name, palette.color(role)));
        return true;
    });
}

void followTab(QTabWidget *tabs, int index, const QString &name, QPalette::ColorRole role)
{
    if (!tabs)
        return;
    QPointer<QTabWidget> target(tabs);
    PaletteIconWatcher::of(tabs)->add([target, index, name, role](const QPalette &palette) {
        if (!target)
            return false;
        target->setTabIcon(index, shellIcon(name, palette.color(role)));
        return true;
    });
}

} // namespace PaletteIcons

#include "Navigation/ToolViewRegistry.h"

#include "Components/ShellIcons.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct Registry
{
    QHash<Module, ToolViewFactory> views;
    QHash<Module, ToolViewFactory> inspectors;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// A tool whose subsystem has not landed: its title and description, and nothing that pretends
// to work.
class PlaceholderToolView final : public QWidget
{
public:
    PlaceholderToolView(Module module, QWidget *parent) : QWidget(parent), m_module(module)
    {
        setObjectName(QStringLiteral("placeholderToolView"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 40, 40, 40);
        layout->setSpacing(10);
        layout->addStretch(3);

        m_icon = new QLabel(this);
        m_icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_icon);

        auto *title = new QLabel(module.title(), this);
        title->setObjectName(QStringLiteral("placeholderTitle"));
        QFont titleFont = title->font();
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);

        m_description = new QLabel(module.description(), this);
        m_description->setObjectName(QStringLiteral("placeholderDescription"));
        m_description->setWordWrap(true);
        m_description->setAlignment(Qt::AlignCenter);
        // A fixed width: a wrapped label under a centring alignment would lose lines.
        m_description->setFixedWidth(440);
        auto *centred = new QHBoxLayout;
        centred->addStretch();
        centred->addWidget(m_description);
        centred->addStretch();
        layout->addLayout(centred);

        m_note = new QLabel(tr("This tool is not available in this build yet."), this);
        m_note->setAlignment(Qt::AlignCenter);
        layout->addSpacing(6);
        layout->addWidget(m_note);
        layout->addStretch(4);
        applyColors();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            applyColors();
        QWidget::changeEvent(event);
    }

private:
    void applyColors()
    {
        const QPalette pal = palette();
        m_icon->setPixmap(shellPixmap(m_module.icon(), SystemColors::tertiaryLabel(pal), 56,
                                      devicePixelRatioF()));
        ViewExtensions::setForegroundColor(m_description, SystemColors::secondaryLabel(pal));
        ViewExtensions::setForegroundColor(m_note, SystemColors::tertiaryLabel(pal));
    }

    Module m_module;
    QLabel *m_icon = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_note = nullptr;
};

class PlaceholderInspectorView final : public QWidget
{
public:
    PlaceholderInspectorView(Module module, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("placeholderInspectorView"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        auto *title
            = new QLabel(module == Module::regex ? tr("Regex Cheat Sheet") : tr("Palettes"), this);
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        layout->addWidget(title);
        auto *note = new QLabel(tr("Not available in this build yet."), this);
        note->setWordWrap(true);
        ViewExtensions::setTextColor(note, &SystemColors::secondaryLabel);
        layout->addWidget(note);
        layout->addStretch();
    }
};

} // namespace

namespace ToolViewRegistry {

bool registerView(Module module, ToolViewFactory factory)
{
    registry().views.insert(module, std::move(factory));
    return true;
}

bool registerInspector(Module module, ToolViewFactory factory)
{
    registry().inspectors.insert(module, std::move(factory));
    return true;
}

bool hasView(Module module)
{
    return registry().views.contains(module);
}

QWidget *makeView(Module module, const ToolViewArguments &arguments, QWidget *parent)
{
    const auto it = registry().views.constFind(module);
    if (it != registry().views.constEnd() && *it) {
        if (QWidget *view = (*it)(arguments, parent))
            return view;
    }
    return new PlaceholderToolView(module, parent);
}

QWidget *makeInspector(Module module, const ToolViewArguments &arguments, QWidget *parent)
{
    const auto it = registry().inspectors.constFind(module);
    if (it != registry().inspectors.constEnd() && *it) {
        if (QWidget *view = (*it)(arguments, parent))
            return view;
    }
    return new PlaceholderInspectorView(module, parent);
}

} // namespace ToolViewRegistry

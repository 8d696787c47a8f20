#include "Modules/Graphics/Base64Image/Base64ImageView.h"

#include "Components/ViewKit/TabPicker.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Graphics/Base64Image/Base64ImageDecodeView.h"
#include "Modules/Graphics/Base64Image/Base64ImageEncodeView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include <QVBoxLayout>

Base64ImageView::Base64ImageView(const QString &windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_windowID(windowID), m_environment(environment), m_frame(windowID, UserDefaults::standard())
{
    const ViewExtensions::ToolPage page = ViewExtensions::makeToolPage(this);
    m_layout = page.root;
    QStringList modes;
    for (const Base64ImageMode mode : Base64ImageModes::allCases)
        modes.append(Base64ImageModes::rawValue(mode));
    m_picker = new TabPicker(modes, int(m_frame.mode()), page.bar);
    m_picker->setAccessibleName(QStringLiteral("Mode"));
    page.items->addStretch(1);
    page.items->addWidget(m_picker);
    page.items->addStretch(1);
    connect(m_picker, &TabPicker::selected, this,
            [this](int index) { setMode(Base64ImageModes::allCases[std::size_t(index)]); });
    ViewExtensions::useContentBackground(this);
    showContent();
}

void Base64ImageView::setMode(Base64ImageMode mode)
{
    m_picker->setSelectedIndex(int(mode));
    // Picking the side already shown keeps the stored text and the side's work.
    if (mode == m_frame.mode())
        return;
    m_frame.setMode(mode);
    showContent();
}

void Base64ImageView::showContent()
{
    const Base64ImageMode mode = m_frame.mode();
    QWidget *next = mode == Base64ImageMode::decode
                        ? static_cast<QWidget *>(new Base64ImageDecodeView(m_environment, this))
                        : static_cast<QWidget *>(new Base64ImageEncodeView(m_windowID, this));
    if (m_content) {
        m_layout->replaceWidget(m_content, next);
        delete m_content;
    } else {
        m_layout->addWidget(next, 1);
    }
    m_content = next;
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::base64Image,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new Base64ImageView(arguments.windowID, arguments.environment, parent);
                            })

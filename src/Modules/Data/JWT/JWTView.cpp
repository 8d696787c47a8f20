#include "Modules/Data/JWT/JWTView.h"

#include "Components/ViewKit/TabPicker.h"
#include "Modules/Data/JWT/JWTCredentialStore.h"
#include "Modules/Data/JWT/JWTDecodeView.h"
#include "Modules/Data/JWT/JWTEncodeView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace JWTModes {

QString rawValue(JWTMode mode)
{
    return mode == JWTMode::encode ? QStringLiteral("Encode") : QStringLiteral("Decode");
}

std::optional<JWTMode> fromRawValue(const QString &raw)
{
    if (raw == u"Encode")
        return JWTMode::encode;
    if (raw == u"Decode")
        return JWTMode::decode;
    return std::nullopt;
}

} // namespace JWTModes

JWTView::JWTView(const QString &windowID, const AppEnvironment *environment,
                 std::shared_ptr<JWTCredentialStore> store, QWidget *parent)
    : QWidget(parent),
      m_windowID(windowID),
      m_environment(environment),
      m_store(std::move(store)),
      m_modeKey(QStringLiteral("jwt.") + windowID + QStringLiteral(".mode"))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *toolbar = new QToolBar(this);
    auto spacer = [toolbar] {
        auto *space = new QWidget(toolbar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return space;
    };
    toolbar->addWidget(spacer());
    m_picker = new TabPicker({QStringLiteral("Encode"), QStringLiteral("Decode")}, int(mode()), toolbar);
    m_picker->setAccessibleName(QStringLiteral("Mode"));
    toolbar->addWidget(m_picker);
    toolbar->addWidget(spacer());
    m_layout->addWidget(toolbar);
    connect(m_picker, &TabPicker::selected, this, [this](int index) { setMode(JWTMode(index)); });
    showScreen();
}

JWTMode JWTView::mode() const
{
    return JWTModes::fromRawValue(UserDefaults::standard().string(m_modeKey).value_or(QString()))
        .value_or(JWTMode::encode);
}

void JWTView::setMode(JWTMode mode)
{
    const bool changed = mode != this->mode();
    UserDefaults::standard().setString(m_modeKey, JWTModes::rawValue(mode));
    m_picker->setSelectedIndex(int(mode));
    if (changed)
        showScreen();
}

void JWTView::showScreen()
{
    // The screen that goes saves its credentials as it is destroyed.
    delete m_screen;
    if (mode() == JWTMode::encode)
        m_screen = new JWTEncodeView(m_windowID, m_environment, m_store, this);
    else
        m_screen = new JWTDecodeView(m_windowID, m_environment, m_store, this);
    m_layout->addWidget(m_screen, 1);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::jwt, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new JWTView(arguments.windowID, arguments.environment, JWTCredentialStore::keychain(), parent);
})

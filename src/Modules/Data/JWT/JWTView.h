#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class JWTCredentialStore;
class QVBoxLayout;
class TabPicker;
struct AppEnvironment;

// Building or inspecting tokens.
enum class JWTMode { encode, decode };

namespace JWTModes {
[[nodiscard]] QString rawValue(JWTMode mode);
[[nodiscard]] std::optional<JWTMode> fromRawValue(const QString &raw);
} // namespace JWTModes

// The JWT Debugger of one window: the mode switch in the toolbar ("jwt.<window>.mode",
// "Encode" until one is picked) and the encoder or decoder screen under it.
class JWTView final : public QWidget
{
    Q_OBJECT
public:
    JWTView(const QString &windowID, const AppEnvironment *environment,
            std::shared_ptr<JWTCredentialStore> store, QWidget *parent = nullptr);

    [[nodiscard]] JWTMode mode() const;
    void setMode(JWTMode mode);
    [[nodiscard]] QWidget *screen() const { return m_screen; }
    [[nodiscard]] TabPicker *modePicker() const { return m_picker; }

private:
    void showScreen();

    const QString m_windowID;
    const AppEnvironment *m_environment;
    const std::shared_ptr<JWTCredentialStore> m_store;
    const QString m_modeKey;
    TabPicker *m_picker;
    QVBoxLayout *m_layout;
    QWidget *m_screen = nullptr;
};

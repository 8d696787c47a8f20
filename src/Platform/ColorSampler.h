#pragma once

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

// The system colour sampler: the user clicks a pixel anywhere on the screen or cancels. Uses
// the desktop portal's PickColor where it answers (it works under Wayland too), and otherwise
// a frozen grab of the screens with a loupe under the pointer. Each pick uses a sampler of its
// own, which deletes itself once it has answered. Main thread.
class ColorSampler final : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(std::optional<QColor>)>;

    // Shows a new sampler; COMPLETION gets the colour, or nothing on cancel.
    static void show(Completion completion);

    enum class Method { Portal, ScreenGrab };
    // Forces one way of sampling (tests, and desktops whose portal misbehaves).
    static void show(Method method, Completion completion);

private:
    explicit ColorSampler(Completion completion);
    void pickWithPortal();
    void pickFromScreen();
    void finish(std::optional<QColor> color);

private Q_SLOTS:
    void portalResponse(uint response, const QVariantMap &results);

private:
    Completion m_completion;
    QString m_requestPath;
    bool m_finished = false;
};

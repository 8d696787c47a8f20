#pragma once

#include "Modules/Graphics/Base64Image/Base64ImageMode.h"

#include <QWidget>

class QVBoxLayout;
class TabPicker;
struct AppEnvironment;

// The Base64 image tool of one window: the Encode/Decode switch in the toolbar over the side it
// picks; a switch builds the other side afresh.
class Base64ImageView final : public QWidget
{
    Q_OBJECT
public:
    Base64ImageView(const QString &windowID, const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] Base64ImageMode mode() const { return m_frame.mode(); }
    void setMode(Base64ImageMode mode);
    [[nodiscard]] TabPicker *modePicker() const { return m_picker; }
    // The encoder or decoder shown.
    [[nodiscard]] QWidget *content() const { return m_content; }

private:
    void showContent();

    QString m_windowID;
    const AppEnvironment *m_environment;
    Base64ImageFrame m_frame;
    TabPicker *m_picker = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
};

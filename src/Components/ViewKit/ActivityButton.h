#pragma once

#include <QPushButton>

class ActivitySpinner;
class QLabel;

// A push button whose label has a spinner before it while its work runs (Scan/Stop, Start/Stop).
class ActivityButton final : public QPushButton
{
    Q_OBJECT
public:
    ActivityButton(int spinnerSize, const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] ActivitySpinner *spinner() const { return m_spinner; }
    [[nodiscard]] QLabel *label() const { return m_label; }
    // Enabled or not; while RUNNING the spinner turns and the title reads "Stop", else the title
    // the button was made with. The title greys with the button.
    void showState(bool running, bool enabled);

private:
    ActivitySpinner *m_spinner = nullptr;
    QLabel *m_label = nullptr;
    QString m_idleText;
};

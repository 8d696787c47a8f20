#pragma once

#include <QWidget>

class EncoderViewModel;
class FastTextView;
class OverlayMessagePane;
class QComboBox;
class TabPicker;
struct AppEnvironment;

// The Encoder & Decoder of one window: the mode switch and format picker in the toolbar, the
// input on the left and its transformation on the right, "No Result" or the error over it.
class EncoderView final : public QWidget
{
    Q_OBJECT
public:
    EncoderView(const QString &windowID, const AppEnvironment *environment, QWidget *parent = nullptr);
    ~EncoderView() override;

    [[nodiscard]] EncoderViewModel *viewModel() const { return m_model; }
    [[nodiscard]] FastTextView *inputPane() const { return m_input; }
    [[nodiscard]] FastTextView *outputPane() const { return m_output; }
    [[nodiscard]] QString overlayText() const;
    [[nodiscard]] TabPicker *modePicker() const { return m_modePicker; }
    [[nodiscard]] QComboBox *formatPicker() const { return m_formatPicker; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshResult();
    void refreshSettings();

    EncoderViewModel *m_model;
    FastTextView *m_input;
    FastTextView *m_output;
    OverlayMessagePane *m_outputArea;
    TabPicker *m_modePicker;
    QComboBox *m_formatPicker;
    QString m_shownOutput;
};

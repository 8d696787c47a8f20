#pragma once

#include "Components/CodeEditor/VimInputController.h"

#include <QWidget>

class QLabel;

// The rounded mode badge in the editor's lower right corner: "Vim" in normal mode, "Insert"
// in insert mode, "Visual" in both visual modes, tinted per mode and per light or dark palette.
class VimModeIndicatorView final : public QWidget
{
    Q_OBJECT
public:
    explicit VimModeIndicatorView(QWidget *parent = nullptr);

    void setMode(VimEditorMode mode);
    [[nodiscard]] VimEditorMode mode() const { return m_mode; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] QColor backgroundColor() const { return m_background; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAppearance();

    QLabel *m_label = nullptr;
    VimEditorMode m_mode = VimEditorMode::Normal;
    QColor m_background;
};

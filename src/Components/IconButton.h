#pragma once

#include <QAbstractButton>

// A flat button showing an icon and, optionally, a text beside it, with a rounded highlight
// under the pointer: the shell's toolbar, link and star buttons. Lighter than a tool button,
// which matters for the dozens the first window shows.
class IconButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit IconButton(QWidget *parent = nullptr);
    IconButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

#pragma once

#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QToolButton;

// A one-line address cell of the audit's tables and detail panes: the address, shortened in
// the middle, and open and copy buttons that appear once the pointer has rested on the cell for
// 0.3 s and vanish as it leaves. The buttons always keep their room, so the text never reflows.
class HoverURLActionCell final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int revealDelayMs = 300;
    static constexpr int fadeMs = 120;

    HoverURLActionCell(const QString &url, const QString &openHelp, const QString &copyHelp,
                       QWidget *parent = nullptr);

    [[nodiscard]] const QString &url() const { return m_url; }
    // Reuses the cell for another address (tables refresh in place).
    void setUrl(const QString &url);
    [[nodiscard]] bool showsActions() const { return m_showsActions; }
    [[nodiscard]] bool isRevealPending() const { return m_reveal.isActive(); }
    [[nodiscard]] QToolButton *openButton() const { return m_open; }
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    [[nodiscard]] QWidget *buttonGroup() const { return m_buttons; }
    // The text as drawn now, shortened to the room it has.
    [[nodiscard]] QString displayedText() const;

    // The hover handler's two events.
    void pointerEntered();
    void pointerLeft();

    // Opens the address in the user's browser; copies it alone to the clipboard.
    void open() const;
    void copy() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setShowsActions(bool on);
    [[nodiscard]] QRect textRect() const;

    QString m_url;
    QWidget *m_buttons = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_copy = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    QTimer m_reveal;
    bool m_showsActions = false;
};

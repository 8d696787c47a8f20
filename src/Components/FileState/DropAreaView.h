#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The large drop target a tool shows while it has nothing loaded: a rounded, dash-bordered area
// with a big symbol, a title, an optional detail line, "or" and an action button. It takes no
// drops itself; the tool handles them and says through setTargeted() whether a drag is over it.
class DropAreaView final : public QWidget
{
    Q_OBJECT

public:
    DropAreaView(const QString &systemImage, const QString &title,
                 const std::optional<QString> &detail, const QString &actionTitle,
                 QWidget *parent = nullptr);

    void setTargeted(bool targeted);
    [[nodiscard]] bool isTargeted() const { return m_isTargeted; }
    // Disables the button only, so drops still reach the tool.
    void setActionDisabled(bool disabled);
    [[nodiscard]] bool isActionDisabled() const;

    [[nodiscard]] QPushButton *actionButton() const { return m_button; }
    // The colours the area is drawn with in its current state.
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor borderColor() const;

    static constexpr int outerInset = 16;
    static constexpr int contentInset = 32;
    static constexpr qreal cornerRadius = 12;

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QString m_systemImage;
    QLabel *m_icon = nullptr;
    QPushButton *m_button = nullptr;
    bool m_isTargeted = false;
};

namespace drop_area {
// The secondary text colour of PALETTE.
[[nodiscard]] QColor secondaryColor(const QPalette &palette);
// Paints the dashed, rounded outline inside RECT (inset 16 on every side).
void paintFrame(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border);
} // namespace drop_area

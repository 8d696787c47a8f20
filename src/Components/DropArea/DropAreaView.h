#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The large drop target a tool shows while it has nothing loaded: a rounded, dash-bordered area
// with a big symbol, a title, an optional detail line, "or" and an action button (usually one
// that opens a file chooser). It takes no drops itself: the tool handles them and tells it,
// through setTargeted(), whether a drag is over it, which it shows as a highlight.
class DropAreaView final : public QWidget
{
    Q_OBJECT
public:
    DropAreaView(const QString &systemImage, const QString &title, const std::optional<QString> &detail,
                 const QString &actionTitle, std::function<void()> action, QWidget *parent = nullptr);

    void setTargeted(bool targeted);
    [[nodiscard]] bool isTargeted() const { return m_isTargeted; }
    void setDisabled(bool disabled);
    [[nodiscard]] bool isActionDisabled() const;

    [[nodiscard]] QPushButton *actionButton() const { return m_button; }
    // The labels in order: symbol, title, detail (when given), "or".
    [[nodiscard]] QList<QLabel *> labels() const { return m_labels; }
    [[nodiscard]] QColor backgroundColor() const;
    [[nodiscard]] QColor borderColor() const;

    // The symbol NAME drawn at SIZE in COLOR.
    [[nodiscard]] static QPixmap symbol(const QString &name, int size, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isTargeted = false;
    QPushButton *m_button = nullptr;
    QList<QLabel *> m_labels;
    std::function<void()> m_action;
};

// Draws the rounded dashed outline shared by the drop areas: inset 16, radius 12, a 2-point
// line dashed 8 on 8 off.
void paintDropAreaOutline(QWidget *widget, const QColor &fill, const QColor &border);

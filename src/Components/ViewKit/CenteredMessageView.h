#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

// The empty-state and error pane ("No Result", "No Text to Compare", an error under a warning
// symbol): an optional icon, a title and optional extra content, stacked 12 points apart in
// the middle of the space. A system symbol wins over an image of the application's resources;
// either is drawn in grey at 80 % opacity (the symbol at 32 points, the image as a 42-point
// silhouette). COLOR is taken and not used: every caller gives the control background.
class CenteredMessageView final : public QWidget
{
    Q_OBJECT
public:
    CenteredMessageView(const QString &title, const std::optional<QString> &systemIcon,
                        const std::optional<QString> &icon, const std::optional<QColor> &color,
                        QWidget *content = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *iconLabel() const { return m_icon; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    // Which icon shows: "system", "image" or "none".
    [[nodiscard]] QString iconKind() const { return m_iconKind; }

    // The image silhouette: IMAGE's shape filled with COLOR, at SIZE.
    [[nodiscard]] static QPixmap silhouette(const QString &resourcePath, const QColor &color, QSize size, qreal ratio);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTitleColor();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_content = nullptr;
    QString m_iconKind = QStringLiteral("none");
};

#pragma once

#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// An image drawn at most at its own size in points, shrunk to fit and centred, on the control
// background.
class Base64ImageFitView final : public QWidget
{
    Q_OBJECT
public:
    explicit Base64ImageFitView(QWidget *parent = nullptr);
    void setImage(const QImage &image, QSizeF pointSize);
    // Where the image is drawn in the widget.
    [[nodiscard]] QRectF imageRect() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QSizeF m_size;
};

// The "Image Info" section: label and value rows under a header band.
class Base64ImageInfoForm final : public QWidget
{
    Q_OBJECT
public:
    explicit Base64ImageInfoForm(QWidget *parent = nullptr);
    // Pairs of label and value, in order.
    void setRows(const QList<std::pair<QString, QString>> &rows);
    [[nodiscard]] const QList<std::pair<QString, QString>> &rows() const { return m_rows; }

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_table = nullptr;
    QList<std::pair<QString, QString>> m_rows;
};

// The busy pane: a spinning indicator above TITLE.
[[nodiscard]] QWidget *makeBase64ImageBusyPane(const QString &title, QWidget *parent);

#pragma once

#include <QProxyStyle>

// The application's widget style: the platform style (Fusion by default) with slim, rounded
// scroll bars in the manner of the desktop the design comes from. Besides the look, it spares
// the start-up the gradients Fusion paints for every scroll bar.
class ShellStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    explicit ShellStyle(QStyle *base = nullptr);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
};

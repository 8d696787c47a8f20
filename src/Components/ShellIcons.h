#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The icon of a design name (a tool's icon name or a symbol name such as "star.fill") drawn in
// COLOR, as the shell's views show them: templates tinted like the text around them.
[[nodiscard]] QIcon shellIcon(const QString &name, const QColor &color);
// The same icon as a pixmap of SIZE logical pixels for the widget's screen.
[[nodiscard]] QPixmap shellPixmap(const QString &name, const QColor &color, int size,
                                  qreal devicePixelRatio);

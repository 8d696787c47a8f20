#pragma once

#include <QString>

namespace SVGDrawing {

// A drawing of an editor's usual parts: groups with transforms, paths, shapes with fills and
// strokes, gradients, text and comments, over several lines each.
inline QString generate(qint64 bytes)
{
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "viewBox=\"0 0 800 600\" width=\"800\" height=\"600\">\n"
        "  <defs>\n    <linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">\n"
        "      <stop offset=\"0\" stop-color=\"#336699\"/>\n      <stop offset=\"1\" stop-color=\"#99ccff\"/>\n"
        "    </linearGradient>\n  </defs>\n");
    int i = 0;
    while (out.size() < bytes) {
        const int x = (i * 37) % 780;
        const int y = (i * 53) % 580;
        const QString n = QString::number(i);
        out += QStringLiteral("  <!-- item ") + n + QStringLiteral(" -->\n  <g id=\"item") + n
            + QStringLiteral("\" transform=\"translate(%1 %2)\" data-name=\"Item %3\">\n").arg(x).arg(y).arg(i)
            + QStringLiteral("    <path d=\"M0 0 L12 4 C14 8 10 12 6 14\n      Q2 10 0 0 Z\" fill=\"#%1\" stroke=\"#222\" "
                             "stroke-width=\"0.5\"/>\n").arg((i * 2654435761u) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            + QStringLiteral("    <rect x=\"2\" y=\"2\" width=\"6\" height=\"4\" rx=\"1\" fill=\"url(#g)\" opacity=\"0.8\"/>\n"
                             "    <circle cx=\"10\" cy=\"10\" r=\"3\" fill=\"none\" stroke=\"#c33\"/>\n");
        if (i % 20 == 0)
            out += QStringLiteral("    <text x=\"0\" y=\"20\" font-family=\"sans-serif\" font-size=\"6\">Label ") + n
                + QStringLiteral("</text>\n");
        out += QStringLiteral("  </g>\n");
        ++i;
    }
    return out + QStringLiteral("</svg>\n");
}

} // namespace SVGDrawing

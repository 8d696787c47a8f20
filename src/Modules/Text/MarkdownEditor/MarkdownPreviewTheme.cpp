#include "Modules/Text/MarkdownEditor/MarkdownPreviewTheme.h"

namespace MarkdownPreviewTheme {

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

double extraSpacing(double lineSpacing)
{
    return std::max(0.0, lineSpacing - 1.0);
}

MarkdownRenderer::PageStyle make(double fontSize, double lineSpacing, bool isDark)
{
    MarkdownRenderer::PageStyle style;
    style.isDark = isDark;
    style.fontSize = fontSize;
    const QString e = number(extraSpacing(lineSpacing));
    // The platform's control background and separator colours.
    const QString control = isDark ? QStringLiteral("#2b2b2d") : QStringLiteral("#f5f5f7");
    const QString separator = isDark ? QStringLiteral("rgba(255,255,255,0.16)") : QStringLiteral("rgba(0,0,0,0.14)");
    style.overrideCSS = QStringLiteral(
        "body{font-size:%1px;overflow-x:hidden;}"
        "p{line-height:calc(1.5em + %2em);margin:0 0 1em 0;}"
        "li{margin-top:%2em;}"
        "pre{margin:0 0 1em 0;padding:12px 14px;background:%3;border-radius:8px;"
        "border:1px solid %4;opacity:1;overflow-x:auto;white-space:pre;max-width:100%;box-sizing:border-box;}"
        "pre code{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:0.94em;"
        "line-height:calc(1.5em + %2em);background:none;padding:0;white-space:pre;}"
        "th,td{padding:0.35em 0.72em;line-height:calc(1.5em + %2em);}"
        "thead tr th{font-weight:600;} tbody td{font-weight:400;}")
                            .arg(number(fontSize), e, control, separator);
    return style;
}

} // namespace MarkdownPreviewTheme

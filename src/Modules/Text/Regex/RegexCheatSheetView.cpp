#include "Modules/Text/Regex/RegexCheatSheetView.h"

#include "Components/MarkdownRendering/MarkdownRenderingView.h"
#include "Extensions/SystemColors.h"
#include "Navigation/ToolViewRegistry.h"

#include <QFile>
#include <QFrame>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <array>

RegexInspectorView::RegexInspectorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("regexInspectorView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    layout->addWidget(line);
    m_document = new MarkdownRenderingView(this);
    layout->addWidget(m_document, 1);
    render();
}

QString RegexInspectorView::helpText()
{
    QFile file(QStringLiteral(":/regex/RegexHelp.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Help content not found");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return QStringLiteral("Help content not found");
    return text;
}

QString RegexInspectorView::pageHeader(bool isDark)
{
    static constexpr std::array<std::pair<const char *, const char *>, 5> sections {{
        {"Character Escapes", "character-escapes"},
        {"Character Classes", "character-classes"},
        {"Quantifiers", "quantifiers"},
        {"Anchors", "anchors"},
        {"Grouping Constructs", "grouping-constructs"},
    }};
    QString html = QStringLiteral("<div style=\"font-size:13px;font-weight:%1;color:gray;padding-bottom:4px\">"
                                  "Regex Cheat Sheet</div>")
                       .arg(isDark ? 700 : 600);
    html += QStringLiteral("<div style=\"font-size:1.15em;font-weight:600;margin-top:14px\">Table of Contents</div>"
                           "<div style=\"display:flex;flex-direction:column;gap:2px;margin:6px 0 18px\">");
    for (const auto &[title, anchor] : sections)
        html += QStringLiteral("<a href=\"#%1\">%2</a>").arg(QLatin1String(anchor), QLatin1String(title));
    html += QStringLiteral("</div>");
    return html;
}

void RegexInspectorView::render()
{
    const bool isDark = SystemColors::isDark(palette());
    MarkdownRenderer::PageStyle style;
    style.isDark = isDark;
    style.tableBorder = QStringLiteral("rgba(128, 128, 128, 0.2)");
    style.tableBackground = isDark ? palette().color(QPalette::Window).name() : QStringLiteral("#ffffff");
    style.tableBottomPadding = 16;
    m_document->setMarkdown(helpText(), style, pageHeader(isDark));
}

void RegexInspectorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}

BRINDLEX_REGISTER_TOOL_INSPECTOR(Module::regex, [](const ToolViewArguments &, QWidget *parent) -> QWidget * {
    return new RegexInspectorView(parent);
})

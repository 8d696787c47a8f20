#include "Modules/Network/SpeedTest/SpeedTestHelpView.h"

#include "Components/MarkdownRendering/MarkdownRenderingView.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

SpeedTestHelpView::SpeedTestHelpView(const QList<SpeedTestServer> &servers, QWidget *parent)
    : QWidget(parent),
      m_text(helpText(servers))
{
    setObjectName(QStringLiteral("speedTestHelp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 0);
    auto *title = new QLabel(QStringLiteral("How the Speed Test Works"), this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    header->addWidget(title);
    header->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    m_done->setFocusPolicy(Qt::NoFocus);
    connect(m_done, &QPushButton::clicked, this, &SpeedTestHelpView::doneClicked);
    header->addWidget(m_done);
    layout->addLayout(header);
    m_document = new MarkdownRenderingView(this);
    auto *holder = new QVBoxLayout;
    holder->setContentsMargins(16, 0, 16, 16);
    holder->addWidget(m_document);
    layout->addLayout(holder, 1);
    render();
}

QString SpeedTestHelpView::helpText(const QList<SpeedTestServer> &servers)
{
    QFile file(QStringLiteral(":/speedtest/SpeedTestHelp.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Help content not found");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString document = decoder.decode(file.readAll());
    if (decoder.hasError())
        return QStringLiteral("Help content not found");
    return SpeedTestServers::helpText(document, servers);
}

void SpeedTestHelpView::render()
{
    MarkdownRenderer::PageStyle style;
    style.isDark = palette().color(QPalette::Window).lightness() < 128;
    m_document->setMarkdown(m_text, style);
}

void SpeedTestHelpView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_document)
        render();
}

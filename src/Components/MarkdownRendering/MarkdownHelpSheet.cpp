#include "Components/MarkdownRendering/MarkdownHelpSheet.h"

#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

MarkdownHelpSheet::MarkdownHelpSheet(const QString &title, const QString &markdown, QSize minimumSize,
                                     QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setMinimumSize(minimumSize);
    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout();
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("helpSheetTitle"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    titleRow->addWidget(heading);
    titleRow->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setFocusPolicy(Qt::NoFocus);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    titleRow->addWidget(done);
    layout->addLayout(titleRow);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [](const QUrl &target) {
        if (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(target);
    });
    m_browser->setHtml(MarkdownRenderer::renderBody(markdown));
    layout->addWidget(m_browser, 1);
}

QString MarkdownHelpSheet::helpText(const QString &path)
{
    return MarkdownRenderer::bundledDocument(path).value_or(QStringLiteral("Help content not found"));
}

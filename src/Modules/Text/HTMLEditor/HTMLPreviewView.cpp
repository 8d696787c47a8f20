#include "Modules/Text/HTMLEditor/HTMLPreviewView.h"

#include "Platform/WebPreview.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

HTMLPreviewView::HTMLPreviewView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("htmlPreview"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString error;
    m_preview = WebPreview::create(this, &error);
    if (m_preview) {
        m_preview->setJavaScriptEnabled(true);
        layout->addWidget(m_preview);
    } else {
        m_error = new QLabel(error, this);
        m_error->setTextFormat(Qt::PlainText);
        m_error->setAlignment(Qt::AlignCenter);
        m_error->setWordWrap(true);
        layout->addWidget(m_error);
    }
    m_resizeQuiet.setSingleShot(true);
    m_resizeQuiet.setInterval(resizeQuietMs);
    connect(&m_resizeQuiet, &QTimer::timeout, this, [this] {
        m_pageHidden = false;
        if (m_preview)
            m_preview->show();
    });
    applyBackground();
}

HTMLPreviewView::~HTMLPreviewView()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void HTMLPreviewView::setDocument(const QString &html, const QString &folder, const QString &documentName)
{
    if (m_preview)
        m_preview->setServedHtml(html, folder, documentName);
}

void HTMLPreviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
}

void HTMLPreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        watchWindow();
}

void HTMLPreviewView::applyBackground()
{
    // Where the page paints nothing (and while it is hidden) the text background shows; the
    // role follows palette changes by itself.
    setBackgroundRole(QPalette::Base);
}

void HTMLPreviewView::watchWindow()
{
    QWidget *current = window();
    if (current == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = current != this ? current : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

bool HTMLPreviewView::eventFilter(QObject *watched, QEvent *event)
{
    // Linux has no live-resize begin and end: a burst of window resizes stands for one.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_watchedWindow->isVisible()
        && isVisible() && m_preview) {
        m_pageHidden = true;
        m_preview->hide();
        m_resizeQuiet.start();
    }
    return QWidget::eventFilter(watched, event);
}

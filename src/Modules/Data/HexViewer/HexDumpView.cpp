#include "Modules/Data/HexViewer/HexDumpView.h"

#include "Modules/Data/HexViewer/HexViewerModel.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kMargin = 6;
// Scroll bars count in int: beyond this many rows a step covers several.
constexpr qint64 kMaxSteps = 1'000'000'000;
} // namespace

HexDumpView::HexDumpView(HexViewerModel *model, ThemeManager *themes, SettingsManager *settings,
                         QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model), m_themes(themes), m_settings(settings)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    connect(m_model, &HexViewerModel::stateChanged, this, &HexDumpView::refresh);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    if (m_themes)
        connect(m_themes, &ThemeManager::themeChanged, this, &HexDumpView::applyAppearance);
    if (m_settings)
        connect(m_settings, &SettingsManager::settingsIDChanged, this, &HexDumpView::applyAppearance);
    applyAppearance();
    refresh();
}

void HexDumpView::applyAppearance()
{
    const Theme &theme = m_themes ? m_themes->theme() : Theme::light();
    QFont font = m_settings ? m_settings->effectiveFont() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    setFont(font);
    m_text = theme.foregroundColor.value_or(Theme::platformTextColor());
    m_background = m_settings ? m_settings->effectiveBackgroundColor(theme)
                              : theme.backgroundColor.value_or(palette().color(QPalette::Base));
    refresh();
}

int HexDumpView::rowHeight() const
{
    return QFontMetrics(font()).lineSpacing();
}

qint64 HexDumpView::rowsPerStep() const
{
    return std::max<qint64>(1, (m_model->rowCount() + kMaxSteps - 1) / kMaxSteps);
}

void HexDumpView::refresh()
{
    const qint64 rows = m_model->state() == HexViewerModel::State::dump ? m_model->rowCount() : 0;
    const qint64 page = std::max(1, (viewport()->height() - 2 * kMargin) / std::max(1, rowHeight()));
    const qint64 steps = (std::max<qint64>(0, rows - page) + rowsPerStep() - 1) / rowsPerStep();
    verticalScrollBar()->setRange(0, int(steps));
    verticalScrollBar()->setPageStep(int(std::max<qint64>(1, page / rowsPerStep())));
    verticalScrollBar()->setSingleStep(1);
    const int width = QFontMetrics(font()).horizontalAdvance(QString(80, u'0')) + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

void HexDumpView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

qint64 HexDumpView::firstVisibleRow() const
{
    return qint64(verticalScrollBar()->value()) * rowsPerStep();
}

std::pair<qint64, qint64> HexDumpView::visibleRows() const
{
    if (m_model->state() != HexViewerModel::State::dump)
        return {0, 0};
    const qint64 count = (viewport()->height() - kMargin) / std::max(1, rowHeight()) + 1;
    return {firstVisibleRow(), std::min(count, m_model->rowCount() - firstVisibleRow())};
}

void HexDumpView::scrollToRow(qint64 row)
{
    verticalScrollBar()->setValue(int(row / rowsPerStep()));
}

QString HexDumpView::visibleText() const
{
    if (m_model->state() == HexViewerModel::State::message)
        return m_model->message();
    const auto [first, count] = visibleRows();
    return QString::fromLatin1(m_model->rows(first, count));
}

void HexDumpView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_background);
    painter.setPen(m_text);
    painter.setFont(font());
    const int height = rowHeight();
    const int ascent = QFontMetrics(font()).ascent();
    const int x = kMargin - horizontalScrollBar()->value();
    if (m_model->state() == HexViewerModel::State::message) {
        painter.drawText(x, kMargin + ascent, m_model->message());
        return;
    }
    const QString text = visibleText();
    int y = kMargin + ascent;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        painter.drawText(x, y, line.toString());
        y += height;
    }
}

void HexDumpView::keyPressEvent(QKeyEvent *event)
{
    // Copy takes the rows in view: the whole dump of a large file would not fit in memory.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(visibleText());
        return;
    }
    if (event->key() == Qt::Key_Home) {
        scrollToRow(0);
        return;
    }
    if (event->key() == Qt::Key_End) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

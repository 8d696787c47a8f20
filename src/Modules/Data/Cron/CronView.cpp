#include "Modules/Data/Cron/CronView.h"

#include "Extensions/SystemColors.h"
#include "Modules/Data/Cron/CronViewModel.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/IconProvider.h"
#include "Platform/TimeContext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kControlWidth = 300;
constexpr int kControlHeight = 44;
constexpr int kContentMaxWidth = 725;
constexpr int kContentHeight = 440;

const QColor kRed(255, 59, 48);
const QColor kYellow(255, 204, 0);
const QColor kGrey(142, 142, 147);

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QFont monospaced(qreal pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

// The single-line expression field: monospaced, centred, reporting the caret and focus.
class CronExpressionField final : public QLineEdit
{
public:
    std::function<void(bool)> onEditingChanged;
    std::function<void()> onCaretMoved;

    explicit CronExpressionField(QWidget *parent) : QLineEdit(parent)
    {
        setFont(monospaced(20));
        setAlignment(Qt::AlignCenter);
        setFixedSize(kControlWidth, kControlHeight);
        setPlaceholderText(QStringLiteral("0 9 * * 1-5"));
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
            if (onCaretMoved)
                onCaretMoved();
        });
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        if (onEditingChanged)
            onEditingChanged(true);
        // The click that focused the field places the caret afterwards.
        QTimer::singleShot(0, this, [this] {
            if (onCaretMoved)
                onCaretMoved();
        });
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        if (onEditingChanged)
            onEditingChanged(false);
    }
};

// The five cells under the field: each field's text and state.
class CronFieldIndicator final : public QWidget
{
public:
    explicit CronFieldIndicator(QWidget *parent) : QWidget(parent)
    {
        setFixedWidth(kControlWidth);
        setFixedHeight(40);
    }
    void setStatuses(const QList<CronFieldStatus> &statuses)
    {
        if (statuses == m_statuses)
            return;
        m_statuses = statuses;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal spacing = 6;
        const qreal width = (kControlWidth - spacing * 4) / 5;
        QFont title = font();
        title.setPointSizeF(8);
        title.setWeight(QFont::DemiBold);
        const QFont value = monospaced(8.5);
        const QColor primary = SystemColors::label(palette());
        for (const CronFieldStatus &status : m_statuses) {
            const QRectF cell(status.id * (width + spacing), 0, width, height());
            QColor text = primary;
            QColor fill = withAlpha(kGrey, 0.18);
            switch (status.state) {
            case CronFieldStatus::State::missing:
            case CronFieldStatus::State::invalid:
                text = kRed;
                fill = withAlpha(kRed, 0.22);
                break;
            case CronFieldStatus::State::active:
                fill = withAlpha(kYellow, 0.35);
                break;
            case CronFieldStatus::State::filled:
                break;
            }
            QPainterPath shape;
            shape.addRoundedRect(cell, 7, 7);
            painter.fillPath(shape, fill);
            const QRectF inner = cell.adjusted(4, 6, -4, -6);
            painter.setFont(title);
            painter.setPen(withAlpha(text, 0.7));
            painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), inner.height() / 2),
                             Qt::AlignHCenter | Qt::AlignBottom, status.title);
            painter.setFont(value);
            painter.setPen(text);
            const QString shown = QFontMetrics(value).elidedText(status.value, Qt::ElideMiddle,
                                                                 int(inner.width()));
            painter.drawText(QRectF(inner.left(), inner.center().y() + 2, inner.width(), inner.height() / 2),
                             Qt::AlignHCenter | Qt::AlignTop, shown);
        }
    }

private:
    QList<CronFieldStatus> m_statuses;
};

CronInspectorView::CronInspectorView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_viewModel(new CronInspectorViewModel(windowID, TimeContext::shared(), this))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    auto *presets = new QToolButton(toolbar);
    presets->setText(QStringLiteral("Presets"));
    presets->setToolTip(QStringLiteral("Choose a preset."));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(presets);
    for (CronPreset preset : CronPresets::allCases)
        menu->addAction(CronPresets::title(preset), this, [this, preset] { m_viewModel->choosePreset(preset); });
    presets->setMenu(menu);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addWidget(presets);
    root->addWidget(toolbar);

    auto *area = new QHBoxLayout;
    area->addStretch(1);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kContentMaxWidth);
    column->setFixedHeight(kContentHeight);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(20, 20, 20, 20);
    columnLayout->setSpacing(18);

    auto *upper = new QVBoxLayout;
    upper->setSpacing(16);
    m_field = new CronExpressionField(column);
    upper->addWidget(m_field);
    m_indicator = new CronFieldIndicator(column);
    upper->addWidget(m_indicator);
    m_summary = new QLabel(column);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setFixedWidth(kControlWidth);
    QFont title3 = m_summary->font();
    title3.setPointSizeF(title3.pointSizeF() * 1.45);
    m_summary->setFont(title3);
    upper->addWidget(m_summary);
    m_errorRow = new QWidget(column);
    m_errorRow->setFixedWidth(kControlWidth);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    m_errorIcon = new QLabel(m_errorRow);
    m_errorIcon->setPixmap(IconProvider::shared()
                               .icon(QStringLiteral("exclamationmark.triangle.fill"), kRed)
                               .pixmap(16, 16));
    errorLayout->addWidget(m_errorIcon, 0, Qt::AlignTop);
    m_error = new QLabel(m_errorRow);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_error, 1);
    upper->addWidget(m_errorRow);

    auto *lower = new QVBoxLayout;
    lower->setSpacing(8);
    m_heading = new QLabel(QStringLiteral("Next Runs"), column);
    QFont headline = m_heading->font();
    headline.setWeight(QFont::Bold);
    m_heading->setFont(headline);
    lower->addWidget(m_heading);
    m_runs = new QFrame(column);
    m_runs->setObjectName(QStringLiteral("runs"));
    m_runs->setFixedWidth(kControlWidth);
    m_runsLayout = new QVBoxLayout(m_runs);
    m_runsLayout->setContentsMargins(0, 0, 0, 0);
    m_runsLayout->setSpacing(0);
    lower->addWidget(m_runs);
    m_emptyRuns = new QLabel(column);
    m_emptyRuns->setContentsMargins(0, 12, 0, 12);
    m_emptyRuns->setWordWrap(true);
    m_emptyRuns->setFixedWidth(kControlWidth);
    lower->addWidget(m_emptyRuns);

    auto *blocks = new QHBoxLayout;
    blocks->addStretch(1);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(18);
    stack->addLayout(upper);
    stack->addLayout(lower);
    stack->addStretch(1);
    blocks->addLayout(stack);
    blocks->addStretch(1);
    columnLayout->addLayout(blocks);
    area->addWidget(column, 10);
    area->addStretch(1);
    root->addStretch(1);
    root->addLayout(area);
    root->addStretch(1);

    m_field->setText(m_viewModel->expression());
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_viewModel->setExpression(text);
    });
    m_field->onCaretMoved = [this] {
        m_viewModel->setCaret(m_field->text(), m_field->cursorPosition());
    };
    m_field->onEditingChanged = [this](bool editing) { m_viewModel->setEditing(editing); };
    connect(m_viewModel, &CronInspectorViewModel::expressionChanged, this, [this] {
        // A preset or a link replaces the text; typing leaves the caret alone.
        if (m_field->text() != m_viewModel->expression())
            m_field->setText(m_viewModel->expression());
        refresh();
    });
    connect(m_viewModel, &CronInspectorViewModel::fieldStateChanged, this,
            [this] { m_indicator->setStatuses(m_viewModel->fieldStatuses()); });
    restyle();
    refresh();
}

QLineEdit *CronInspectorView::expressionField() const
{
    return m_field;
}

QStringList CronInspectorView::shownRuns() const
{
    QStringList texts;
    for (const QLabel *label : m_runs->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        texts.append(label->text());
    return texts;
}

QString CronInspectorView::emptyRunsText() const
{
    return m_emptyRuns->isHidden() ? QString() : m_emptyRuns->text();
}

void CronInspectorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void CronInspectorView::restyle()
{
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, kRed);
    m_error->setPalette(red);
    QPalette secondary = m_emptyRuns->palette();
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(palette()));
    m_emptyRuns->setPalette(secondary);
    const QColor fill = SystemColors::tertiarySystemFill(palette());
    const QColor line = SystemColors::separator(palette());
    m_runs->setStyleSheet(QStringLiteral("QFrame#runs { background: %1; border-radius: 8px; }"
                                         " QFrame[divider=\"true\"] { background: %2; }")
                              .arg(fill.name(QColor::HexArgb), line.name(QColor::HexArgb)));
}

void CronInspectorView::refresh()
{
    const CronInspection inspection = m_viewModel->inspection();
    m_indicator->setStatuses(m_viewModel->fieldStatuses());
    m_summary->setVisible(!inspection.error);
    m_errorRow->setVisible(inspection.error.has_value());
    m_summary->setText(inspection.summary);
    m_error->setText(inspection.error.value_or(QString()));

    while (QLayoutItem *item = m_runsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList runs = m_viewModel->runTexts(inspection);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        auto *row = new QLabel(runs[i], m_runs);
        row->setFont(monospaced(font().pointSizeF()));
        row->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->setContentsMargins(10, 8, 10, 8);
        m_runsLayout->addWidget(row);
        if (i + 1 < runs.size()) {
            auto *divider = new QFrame(m_runs);
            divider->setProperty("divider", true);
            divider->setFixedHeight(1);
            m_runsLayout->addWidget(divider);
        }
    }
    m_runs->setVisible(!runs.isEmpty());
    const QString empty = CronInspectorViewModel::emptyRunsText(inspection);
    m_emptyRuns->setText(empty);
    m_emptyRuns->setVisible(!empty.isEmpty());
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::cronInspector,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new CronInspectorView(arguments.windowID, parent);
                            })

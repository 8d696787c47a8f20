#include "Modules/Data/TimeZones/TimeZonesView.h"

#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Data/TimeZones/HourTimelineView.h"
#include "Modules/Data/TimeZones/TimeZonesViewModel.h"
#include "Modules/Data/TimeZones/TimezonePickerModel.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/IconProvider.h"
#include "Platform/TimeContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowMaxWidth = 725;
const QColor kWarningYellow(255, 204, 0);

QLabel *secondaryLabel(const QString &text, qreal pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    ViewExtensions::setTextColor(label, &SystemColors::secondaryLabel);
    return label;
}

} // namespace

// One row of the list: the title, the zone's abbreviation, the time and the hour strip, with a
// remove button that shows on hover. Stored rows are dragged to reorder; every row is a drop
// target.
class CityRowWidget final : public QWidget
{
public:
    CityRowWidget(TimeInspectorViewModel *model, bool isLocal, QWidget *parent)
        : QWidget(parent), m_model(model), m_isLocal(isLocal)
    {
        setMaximumWidth(kRowMaxWidth);
        setAcceptDrops(true);
        setAttribute(Qt::WA_Hover);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 8);
        layout->setSpacing(6);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        m_title = new QLabel(this);
        QFont titleFont = m_title->font();
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
        titleFont.setWeight(QFont::DemiBold);
        m_title->setFont(titleFont);
        header->addWidget(m_title);
        m_capsule = new QLabel(this);
        QFont capsuleFont = m_capsule->font();
        capsuleFont.setPointSizeF(7);
        capsuleFont.setWeight(QFont::DemiBold);
        m_capsule->setFont(capsuleFont);
        header->addWidget(m_capsule);
        m_time = secondaryLabel(QString(), 9.5, this);
        header->addWidget(m_time);
        header->addStretch(1);
        m_remove = new QToolButton(this);
        m_remove->setAutoRaise(true);
        m_remove->setFixedSize(24, 24);
        m_remove->setIconSize(QSize(9, 9));
        m_remove->setIcon(IconProvider::shared().icon(QStringLiteral("xmark"),
                                                      SystemColors::secondaryLabel(palette())));
        m_remove->setToolTip(QStringLiteral("Remove"));
        m_removeOpacity = new QGraphicsOpacityEffect(m_remove);
        m_removeOpacity->setOpacity(0);
        m_remove->setGraphicsEffect(m_removeOpacity);
        m_remove->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_remove->setVisible(!isLocal);
        connect(m_remove, &QToolButton::clicked, this, [this] { m_model->removeTimezone(m_entry); });
        header->addWidget(m_remove);
        layout->addLayout(header);
        m_timeline = new HourTimelineView(this);
        layout->addWidget(m_timeline);
        restyleCapsule();
    }

    void setRow(const TimeInspectorViewModel::Row &row, TimeFormatPreference format,
                const QString &localeName, double date)
    {
        m_entry = row.entry;
        m_title->setText(row.title);
        m_capsule->setText(row.abbreviation);
        m_time->setText(row.timeText);
        m_timeline->setTimeline(date, row.zoneID, format, localeName);
    }

    void setDimmed(bool dimmed)
    {
        if (dimmed == bool(graphicsEffect()))
            return;
        if (dimmed) {
            auto *effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0.5);
            setGraphicsEffect(effect);
        } else {
            setGraphicsEffect(nullptr);
        }
    }

    [[nodiscard]] QString summary() const
    {
        return m_title->text() + QLatin1Char('|') + m_capsule->text() + QLatin1Char('|') + m_time->text();
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        showRemove(true);
    }
    void leaveEvent(QEvent *event) override
    {
        QWidget::leaveEvent(event);
        showRemove(false);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressPosition = event->position().toPoint();
        QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_isLocal || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressPosition).manhattanLength()
                   < QApplication::startDragDistance())
            return;
        const auto text = m_model->startDrag(m_entry, false);
        if (!text)
            return;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(*text);
        drag->setMimeData(mime);
        drag->setPixmap(grab().scaledToWidth(std::min(width(), 360), Qt::SmoothTransformation));
        QPointer<TimeInspectorViewModel> model(m_model);
        drag->exec(Qt::MoveAction);
        // Dropped anywhere or nowhere, nothing stays marked as dragged.
        if (model)
            model->dragEnded();
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        const TimezoneDropDelegate delegate = m_model->dropDelegate(m_entry, m_isLocal);
        if (!event->mimeData()->hasText() || !delegate.validateDrop()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        delegate.dropEntered();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (m_model->dropDelegate(m_entry, m_isLocal).validateDrop())
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (m_model->dropDelegate(m_entry, m_isLocal).performDrop())
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            restyleCapsule();
    }

private:
    void showRemove(bool shown)
    {
        if (m_isLocal)
            return;
        m_remove->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        auto *fade = new QPropertyAnimation(m_removeOpacity, "opacity", this);
        fade->setDuration(150);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        fade->setEndValue(shown ? 1.0 : 0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    void restyleCapsule()
    {
        QColor fill = SystemColors::secondaryLabel(palette());
        const QColor text = fill;
        fill.setAlphaF(0.15f);
        m_capsule->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px;"
                                                " padding: 2px 6px; }")
                                     .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb)));
    }

    TimeInspectorViewModel *m_model;
    const bool m_isLocal;
    CityTimezone m_entry;
    QLabel *m_title;
    QLabel *m_capsule;
    QLabel *m_time;
    QToolButton *m_remove;
    QGraphicsOpacityEffect *m_removeOpacity;
    HourTimelineView *m_timeline;
    QPoint m_pressPosition;
};

// One entry of the picker's list: city over region and country, zone on the right.
class PickerRow final : public QWidget
{
public:
    std::function<void()> onSelect;
    std::function<void()> onHover;

    PickerRow(const CityTimezone &entry, QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_Hover);
        setAutoFillBackground(false);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(12);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        auto *city = new QLabel(entry.city, this);
        QFont cityFont = city->font();
        cityFont.setPointSizeF(10.5);
        city->setFont(cityFont);
        names->addWidget(city);
        names->addWidget(secondaryLabel(entry.region.isEmpty() ? entry.country
                                                               : entry.region + QStringLiteral(", ") + entry.country,
                                        8.5, this));
        layout->addLayout(names);
        layout->addStretch(1);
        layout->addWidget(secondaryLabel(entry.timezone, 8.5, this));
    }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), SystemColors::tertiarySystemFill(palette()));
    }
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        if (onHover)
            onHover();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onSelect)
            onSelect();
    }

private:
    bool m_selected = false;
};

// The search panel over the whole screen: the search field keeps the focus, arrow keys move the
// highlight, Return takes it, Escape or a click outside the box closes.
class TimezonePickerPanel final : public QWidget
{
public:
    TimezonePickerPanel(TimeInspectorViewModel *model, QWidget *parent)
        : QWidget(parent), m_model(model)
    {
        m_box = new QFrame(this);
        m_box->setObjectName(QStringLiteral("pickerBox"));
        m_box->setFixedWidth(600);
        auto *shadow = new QGraphicsDropShadowEffect(m_box);
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 10);
        shadow->setColor(QColor(0, 0, 0, 77));
        m_box->setGraphicsEffect(shadow);
        auto *layout = new QVBoxLayout(m_box);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        auto *bar = new QWidget(m_box);
        bar->setObjectName(QStringLiteral("pickerBar"));
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(12, 10, 12, 10);
        barLayout->setSpacing(8);
        auto *glass = new QLabel(bar);
        glass->setPixmap(IconProvider::shared()
                             .icon(QStringLiteral("magnifyingglass"), SystemColors::secondaryLabel(palette()))
                             .pixmap(16, 16));
        barLayout->addWidget(glass);
        m_search = new QLineEdit(bar);
        m_search->setFrame(false);
        m_search->setPlaceholderText(QStringLiteral("Add a timezone by city"));
        QFont searchFont = m_search->font();
        searchFont.setPointSizeF(12);
        m_search->setFont(searchFont);
        m_search->setText(m_model->searchInput());
        m_search->installEventFilter(this);
        barLayout->addWidget(m_search, 1);
        layout->addWidget(bar);
        auto *divider = new QFrame(m_box);
        divider->setFrameShape(QFrame::HLine);
        divider->setObjectName(QStringLiteral("pickerDivider"));
        divider->setFixedHeight(1);
        layout->addWidget(divider);
        m_scroll = new QScrollArea(m_box);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setMaximumHeight(400);
        m_scroll->viewport()->setMouseTracking(true);
        m_scroll->viewport()->installEventFilter(this);
        m_scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(m_scroll);
        m_empty = new QWidget(m_box);
        m_empty->setFixedHeight(220);
        auto *emptyLayout = new QVBoxLayout(m_empty);
        emptyLayout->addStretch(1);
        auto *globe = new QLabel(m_empty);
        globe->setAlignment(Qt::AlignCenter);
        globe->setPixmap(IconProvider::shared()
                             .icon(QStringLiteral("globe"), SystemColors::secondaryLabel(palette()))
                             .pixmap(32, 32));
        emptyLayout->addWidget(globe);
        auto *title = new QLabel(QStringLiteral("No Matching Timezones"), m_empty);
        QFont titleFont = title->font();
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
        titleFont.setWeight(QFont::Bold);
        title->setFont(titleFont);
        title->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(title);
        auto *description = secondaryLabel(QStringLiteral("Search by city, region, country, or UTC."), 9.5, m_empty);
        description->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(description);
        emptyLayout->addStretch(1);
        layout->addWidget(m_empty);
        restyle();

        m_picker.scrollToIndex = [this](int index) { scrollTo(index); };
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_model->setSearchInput(text);
        });
        m_picker.reset();
        rebuild();
    }

    void searchChanged()
    {
        if (m_search->text() != m_model->searchInput())
            m_search->setText(m_model->searchInput());
        rebuild();
        m_picker.reset();
        highlight();
    }
    void focusSearch() { m_search->setFocus(Qt::OtherFocusReason); }
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] const TimezonePickerModel &picker() const { return m_picker; }
    [[nodiscard]] const QList<CityTimezone> &results() const { return m_results; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeBox();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_box->geometry().contains(event->position().toPoint()))
            m_model->closeTimezonePicker();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_search && event->type() == QEvent::KeyPress) {
            const int count = int(m_results.size());
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Up:
                if (!m_picker.moveUp(count))
                    return false;
                highlight();
                return true;
            case Qt::Key_Down:
                if (!m_picker.moveDown(count))
                    return false;
                highlight();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (const auto row = m_picker.rowToTake(count)) {
                    m_model->chooseTimezone(m_results[*row]);
                    return true;
                }
                return false;
            case Qt::Key_Escape:
                m_model->closeTimezonePicker();
                return true;
            default:
                return false;
            }
        }
        if (watched == m_scroll->viewport()) {
            if (event->type() == QEvent::MouseMove)
                m_picker.pointerMoved(static_cast<QMouseEvent *>(event)->position());
            else if (event->type() == QEvent::Leave)
                m_picker.pointerLeftList();
        }
        return QWidget::eventFilter(watched, event);
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            restyle();
    }

private:
    void restyle()
    {
        const QColor background = palette().color(QPalette::Window);
        QColor bar = SystemColors::controlBackground(palette());
        bar.setAlphaF(0.5f);
        m_box->setStyleSheet(QStringLiteral("QFrame#pickerBox { background: %1; border: 1px solid %2;"
                                            " border-radius: 12px; }"
                                            " QWidget#pickerBar { background: %3; border-top-left-radius: 12px;"
                                            " border-top-right-radius: 12px; }"
                                            " QFrame#pickerDivider { background: %2; border: none; }"
                                            " QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                                 .arg(background.name(), SystemColors::separator(palette()).name(QColor::HexArgb),
                                      bar.name(QColor::HexArgb)));
    }
    void placeBox()
    {
        m_box->adjustSize();
        const QSize size(600, m_box->sizeHint().height());
        m_box->setGeometry(QRect(QPoint((width() - size.width()) / 2, std::max(40, (height() - size.height()) / 3)),
                                 size));
    }
    void rebuild()
    {
        m_results = m_model->timezonePickerResults();
        auto *list = new QWidget;
        list->setMouseTracking(true);
        auto *layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_rows.clear();
        for (qsizetype i = 0; i < m_results.size(); ++i) {
            auto *row = new PickerRow(m_results[i], list);
            row->setMouseTracking(true);
            const CityTimezone entry = m_results[i];
            // Taken on the next turn: choosing rebuilds this list, row included.
            row->onSelect = [this, entry] {
                QTimer::singleShot(0, this, [this, entry] { m_model->chooseTimezone(entry); });
            };
            row->onHover = [this, i] {
                m_picker.pointerEnteredRow(int(i));
                highlight();
            };
            layout->addWidget(row);
            m_rows.append(row);
        }
        layout->addStretch(1);
        m_scroll->setWidget(list);
        m_scroll->setVisible(!m_results.isEmpty());
        m_empty->setVisible(m_results.isEmpty());
        int height = 0;
        for (const PickerRow *row : std::as_const(m_rows))
            height += row->sizeHint().height();
        m_scroll->setFixedHeight(std::min(400, height));
        highlight();
        placeBox();
    }
    void highlight()
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_rows[i]->setSelected(i == m_picker.selectedIndex());
    }
    void scrollTo(int index)
    {
        if (index < 0 || index >= m_rows.size())
            return;
        QWidget *row = m_rows[index];
        QScrollBar *bar = m_scroll->verticalScrollBar();
        const int target = row->y() + row->height() / 2 - m_scroll->viewport()->height() / 2;
        auto *animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(100);
        animation->setEasingCurve(QEasingCurve::OutQuad);
        animation->setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    TimeInspectorViewModel *m_model;
    TimezonePickerModel m_picker;
    QFrame *m_box;
    QLineEdit *m_search;
    QScrollArea *m_scroll;
    QWidget *m_empty;
    QList<CityTimezone> m_results;
    QList<PickerRow *> m_rows;
};

TimeInspectorView::TimeInspectorView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_viewModel(new TimeInspectorViewModel(windowID, TimeContext::shared(), this))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_format = new QButtonGroup(this);
    m_twelve = new QToolButton(toolbar);
    m_twelve->setText(QStringLiteral("12h"));
    m_twentyFour = new QToolButton(toolbar);
    m_twentyFour->setText(QStringLiteral("24h"));
    for (QToolButton *segment : {m_twelve, m_twentyFour}) {
        segment->setCheckable(true);
        toolbar->addWidget(segment);
    }
    m_format->addButton(m_twelve);
    m_format->addButton(m_twentyFour);
    toolbar->addSeparator();
    auto *add = toolbar->addAction(IconProvider::shared().icon(QStringLiteral("plus"),
                                                               palette().color(QPalette::WindowText)),
                                   QStringLiteral("Add timezone"), this,
                                   [this] { m_viewModel->openTimezonePicker(); });
    add->setToolTip(QStringLiteral("Add timezone"));
    root->addWidget(toolbar);

    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(20, 20, 20, 20);
    barRow->addStretch(1);
    auto *bar = new QWidget(this);
    bar->setMaximumWidth(600);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(8);
    m_input = new QLineEdit(bar);
    m_input->setPlaceholderText(QStringLiteral("Enter a timestamp or date"));
    m_input->setMinimumWidth(240);
    m_input->setMinimumHeight(38);
    QFont inputFont = m_input->font();
    inputFont.setPointSizeF(inputFont.pointSizeF() * 1.4);
    m_input->setFont(inputFont);
    barLayout->addWidget(m_input, 1);
    auto *now = new QPushButton(QStringLiteral("Now"), bar);
    now->setToolTip(QStringLiteral("Set to current local time"));
    now->setMinimumHeight(32);
    barLayout->addWidget(now);
    m_warning = new QLabel(bar);
    m_warning->setFixedWidth(20);
    barLayout->addWidget(m_warning);
    barRow->addWidget(bar, 10);
    barRow->addStretch(1);
    root->addLayout(barRow);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    root->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(scroll);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, 16);
    centring->addStretch(1);
    m_rowsHost = new QWidget(content);
    m_rowsHost->setMaximumWidth(kRowMaxWidth);
    m_rowsHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(24);
    m_rowsLayout->addStretch(1);
    centring->addWidget(m_rowsHost, 10);
    centring->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    m_input->setText(m_viewModel->smartInput());
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_viewModel->setSmartInput(text);
    });
    connect(now, &QPushButton::clicked, this, [this] { m_viewModel->setToNow(); });
    connect(m_viewModel, &TimeInspectorViewModel::inputChanged, this, [this] {
        if (m_input->text() != m_viewModel->smartInput())
            m_input->setText(m_viewModel->smartInput());
    });
    connect(m_viewModel, &TimeInspectorViewModel::dateChanged, this, &TimeInspectorView::refreshTimes);
    connect(m_viewModel, &TimeInspectorViewModel::formatChanged, this, [this] {
        refreshFormat();
        refreshTimes();
    });
    connect(m_viewModel, &TimeInspectorViewModel::citiesChanged, this, &TimeInspectorView::refreshRows);
    connect(m_viewModel, &TimeInspectorViewModel::draggingChanged, this, [this] {
        const auto dragging = m_viewModel->draggingTimezoneID();
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (*it)
                (*it)->setDimmed(dragging == it.key());
        }
    });
    connect(m_viewModel, &TimeInspectorViewModel::pickerChanged, this, &TimeInspectorView::refreshPicker);
    connect(m_viewModel, &TimeInspectorViewModel::searchChanged, this, [this] {
        if (m_picker)
            m_picker->searchChanged();
    });
    connect(m_format, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        m_viewModel->setFormatPreference(button == m_twelve ? TimeFormatPreference::twelveHour
                                                            : TimeFormatPreference::twentyFourHour);
    });
    m_warning->setPixmap(IconProvider::shared()
                             .icon(QStringLiteral("exclamationmark.triangle.fill"), kWarningYellow)
                             .pixmap(18, 18));
    refreshFormat();
    refreshRows();
}

TimeInspectorView::~TimeInspectorView() = default;

void TimeInspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_viewModel->screenDidAppear();
    m_viewModel->resolveSystemFormat();
    refreshRows();
}

void TimeInspectorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_picker)
        m_picker->setGeometry(rect());
}

QStringList TimeInspectorView::shownRows() const
{
    QStringList rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto *row = dynamic_cast<CityRowWidget *>(m_rowsLayout->itemAt(i)->widget()))
            rows.append(row->summary());
    }
    return rows;
}

bool TimeInspectorView::isWarningShown() const
{
    return m_viewModel->showInputError();
}

void TimeInspectorView::refreshRows()
{
    const QList<TimeInspectorViewModel::Row> rows = m_viewModel->rows();
    // Rows are kept by entry and only moved, so a row being dragged is never destroyed.
    QHash<QUuid, QPointer<CityRowWidget>> kept;
    while (m_rowsLayout->count() > 0)
        delete m_rowsLayout->takeAt(0);
    for (const TimeInspectorViewModel::Row &row : rows) {
        CityRowWidget *widget = nullptr;
        if (row.isLocal) {
            if (!m_localRow)
                m_localRow = new CityRowWidget(m_viewModel, true, m_rowsHost);
            widget = m_localRow;
        } else {
            widget = m_rows.take(row.entry.id);
            if (!widget)
                widget = new CityRowWidget(m_viewModel, false, m_rowsHost);
            kept.insert(row.entry.id, widget);
            widget->setDimmed(m_viewModel->draggingTimezoneID() == row.entry.id);
        }
        m_rowsLayout->addWidget(widget);
    }
    m_rowsLayout->addStretch(1);
    for (const QPointer<CityRowWidget> &gone : std::as_const(m_rows)) {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    }
    m_rows = kept;
    refreshTimes();
}

void TimeInspectorView::refreshTimes()
{
    m_warning->setVisible(true);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_warning->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_warning);
        m_warning->setGraphicsEffect(effect);
    }
    effect->setOpacity(m_viewModel->showInputError() ? 1.0 : 0.0);
    const TimeFormatPreference format = m_viewModel->formatPreference();
    const QString locale = TimeContext::shared().localeName();
    const QList<TimeInspectorViewModel::Row> rows = m_viewModel->rows();
    for (const TimeInspectorViewModel::Row &row : rows) {
        CityRowWidget *widget = row.isLocal ? m_localRow : m_rows.value(row.entry.id).data();
        if (widget)
            widget->setRow(row, format, locale, m_viewModel->date());
    }
}

void TimeInspectorView::refreshFormat()
{
    const TimeFormatPreference format = m_viewModel->formatPreference();
    m_format->setExclusive(false);
    m_twelve->setChecked(format == TimeFormatPreference::twelveHour);
    m_twentyFour->setChecked(format == TimeFormatPreference::twentyFourHour);
    m_format->setExclusive(true);
}

void TimeInspectorView::refreshPicker()
{
    if (m_viewModel->isTimezonePickerPresented()) {
        if (!m_picker) {
            m_picker = new TimezonePickerPanel(m_viewModel, this);
            m_picker->setGeometry(rect());
            m_picker->show();
            m_picker->raise();
            m_picker->focusSearch();
        }
        return;
    }
    if (m_picker) {
        m_picker->hide();
        m_picker->deleteLater();
        m_picker = nullptr;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::timeInspector,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new TimeInspectorView(arguments.windowID, parent);
                            })

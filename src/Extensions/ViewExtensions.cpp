#include "Extensions/ViewExtensions.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace ViewExtensions {

namespace {

// Re-derives its widget's own roles whenever the inherited palette may have changed. The
// widget's own palette holds only the derived roles, so nothing else is frozen.
class PaletteDeriver final : public QObject
{
public:
    PaletteDeriver(QWidget *widget, std::function<void(QPalette &, const QPalette &)> derive)
        : QObject(widget), m_widget(widget), m_derive(std::move(derive))
    {
        apply();
        widget->installEventFilter(this);
    }

    void apply()
    {
        if (m_applying)
            return;
        m_applying = true;
        const QWidget *parent = m_widget->parentWidget();
        const QPalette inherited
            = parent && !m_widget->isWindow() ? parent->palette() : QApplication::palette(m_widget);
        QPalette own;
        own.setResolveMask(0);
        m_derive(own, inherited);
        // Unchanged colours cause no palette change, so this settles at once.
        m_widget->setPalette(own);
        m_applying = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget) {
            switch (event->type()) {
            case QEvent::PaletteChange:
            case QEvent::ApplicationPaletteChange:
            case QEvent::ParentChange:
                apply();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    std::function<void(QPalette &, const QPalette &)> m_derive;
    bool m_applying = false;
};

// Keeps a widget with a style sheet of its own in step with its parent's palette (see
// setFollowingStyleSheet).
class StyleSheetPaletteFollower final : public QObject
{
public:
    StyleSheetPaletteFollower(QWidget *widget, QString sheet, std::function<void(QPalette &)> derive)
        : QObject(widget), m_widget(widget), m_sheet(std::move(sheet)), m_derive(std::move(derive)),
          m_readsPalette(m_sheet.contains(QLatin1String("palette(")))
    {
        widget->installEventFilter(this);
        watch(widget->parentWidget());
        apply();
        widget->setStyleSheet(m_sheet);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::ParentChange) {
            watch(m_widget->parentWidget());
            refresh();
        } else if (watched == m_parent && event->type() == QEvent::PaletteChange) {
            refresh();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget *parent)
    {
        if (m_parent)
            m_parent->removeEventFilter(this);
        m_parent = parent;
        if (parent)
            parent->installEventFilter(this);
    }

    void apply()
    {
        QPalette palette = m_parent ? m_parent->palette() : QApplication::palette(m_widget);
        if (m_derive)
            m_derive(palette);
        m_widget->setPalette(palette);
    }

    void refresh()
    {
        apply();
        if (m_readsPalette)
            m_widget->setStyleSheet(m_sheet);
    }

    QWidget *m_widget;
    QPointer<QWidget> m_parent;
    QString m_sheet;
    std::function<void(QPalette &)> m_derive;
    bool m_readsPalette;
};

} // namespace

void setForegroundColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(palette);
}

void setTextColor(QWidget *widget, std::function<QColor(const QPalette &)> colorOf)
{
    derivePalette(widget, [colorOf = std::move(colorOf)](QPalette &own, const QPalette &inherited) {
        own.setColor(QPalette::WindowText, colorOf(inherited));
    });
}

void derivePalette(QWidget *widget,
                   std::function<void(QPalette &own, const QPalette &inherited)> derive)
{
    new PaletteDeriver(widget, std::move(derive));
}

void useContentBackground(QWidget *widget)
{
    derivePalette(widget, [](QPalette &own, const QPalette &inherited) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            own.setColor(group, QPalette::Window, inherited.color(group, QPalette::Base));
    });
    widget->setAutoFillBackground(true);
}

QPushButton *linkButton(const QString &title, QWidget *parent, bool alignLeft)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The colour goes through the palette rather than the sheet, so it follows theme switches.
    setFollowingStyleSheet(button,
                           alignLeft ? QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }")
                                     : QStringLiteral("QPushButton { border: none; padding: 0; }"),
                           [](QPalette &palette) {
                               for (QPalette::ColorGroup group :
                                    {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                                   palette.setColor(group, QPalette::ButtonText, palette.color(group, QPalette::Link));
                           });
    return button;
}

void setFollowingStyleSheet(QWidget *widget, const QString &sheet, std::function<void(QPalette &)> derive)
{
    new StyleSheetPaletteFollower(widget, sheet, std::move(derive));
}

QFrame *verticalDivider(QWidget *parent, int height)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    if (height >= 0)
        divider->setFixedSize(1, height);
    divider->setForegroundRole(QPalette::Mid);
    return divider;
}

QFrame *horizontalDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setForegroundRole(QPalette::Mid);
    return divider;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *sectionHeader(const QString &title, bool isFirst, QWidget *parent)
{
    QLabel *header = plainLabel(title, parent);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    header->setContentsMargins(4, isFirst ? 0 : 14, 0, 2);
    return header;
}

ToolPage makeToolPage(QWidget *view)
{
    ToolPage page;
    page.root = new QVBoxLayout(view);
    page.root->setContentsMargins(0, 0, 0, 0);
    page.root->setSpacing(0);
    auto *toolbar = new QToolBar(view);
    page.bar = new QWidget(toolbar);
    page.bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    page.items = new QHBoxLayout(page.bar);
    page.items->setContentsMargins(4, 0, 4, 0);
    page.items->setSpacing(4);
    toolbar->addWidget(page.bar);
    page.root->addWidget(toolbar);
    return page;
}

QHBoxLayout *centeredControlsRow(QVBoxLayout *column, QWidget *parent)
{
    auto *holder = new QHBoxLayout;
    holder->setContentsMargins(20, 20, 20, 20);
    auto *row = new QWidget(parent);
    row->setMaximumWidth(600);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    holder->addStretch(1);
    holder->addWidget(row, 100);
    holder->addStretch(1);
    column->addLayout(holder);
    return rowLayout;
}

QLineEdit *titleField(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setMinimumWidth(240);
    field->setMinimumHeight(36);
    QFont font = field->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    field->setFont(font);
    return field;
}

} // namespace ViewExtensions

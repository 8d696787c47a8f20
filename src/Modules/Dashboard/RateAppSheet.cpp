#include "Modules/Dashboard/RateAppSheet.h"

#include "Components/IconButton.h"
#include "Components/ShellIcons.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Dashboard/ReviewSubmitter.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>


// A small spinning arc shown while the review is being sent.
class BusyIndicator final : public QWidget
{
public:
    explicit BusyIndicator(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }
    void setRunning(bool running)
    {
        setVisible(running);
        running ? m_timer.start() : m_timer.stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(SystemColors::secondaryLabel(palette()), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(rect().adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

namespace {
QFont pixelFont(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
} // namespace

RateAppSheet::RateAppSheet(ReviewSubmitter &submitter, QWidget *parent)
    : QDialog(parent), m_submitter(submitter)
{
    setObjectName(QStringLiteral("rateAppSheet"));
    setWindowTitle(tr("Rate Brindlex"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(420, 360);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(appIcon.pixmap(QSize(48, 48), devicePixelRatioF()));
        icon->setFixedSize(48, 48);
        header->addWidget(icon);
    }
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *product = new QLabel(QStringLiteral("Brindlex"), this);
    product->setFont(pixelFont(font(), 17, QFont::Bold));
    names->addWidget(product);
    auto *tagline = new QLabel(tr("One app for your daily dev tasks"), this);
    ViewExtensions::setTextColor(tagline, &SystemColors::secondaryLabel);
    names->addWidget(tagline);
    header->addLayout(names, 1);
    layout->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    ViewExtensions::setTextColor(divider, &SystemColors::separator);
    layout->addWidget(divider);

    const auto heading = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setFont(pixelFont(font(), 13, QFont::Medium));
        return label;
    };
    auto *ratingRow = new QHBoxLayout;
    ratingRow->addWidget(heading(tr("Rating")));
    ratingRow->addStretch();
    for (int i = 0; i < 5; ++i) {
        auto *star = new IconButton(this);
        star->setObjectName(QStringLiteral("ratingStar%1").arg(i + 1));
        star->setIconSize(QSize(22, 22));
        star->setAccessibleName(tr("%n star(s)", nullptr, i + 1));
        connect(star, &IconButton::clicked, this, [this, i] { setRating(i + 1); });
        ratingRow->addWidget(star);
        m_stars[static_cast<size_t>(i)] = star;
    }
    layout->addLayout(ratingRow);

    const auto field = [this, layout, &heading](const QString &title, const QString &objectName) {
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(heading(title));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(objectName);
        edit->setPlaceholderText(tr("optional"));
        column->addWidget(edit);
        layout->addLayout(column);
        return edit;
    };
    m_name = field(tr("Name"), QStringLiteral("reviewName"));
    m_review = field(tr("Review"), QStringLiteral("reviewText"));

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("reviewError"));
    m_error->setWordWrap(true);
    ViewExtensions::setForegroundColor(m_error, QColor(0xd1, 0x24, 0x2f));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_submit = new QPushButton(tr("Submit"), this);
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &RateAppSheet::submit);
    buttons->addWidget(m_submit);
    m_spinner = new BusyIndicator(this);
    buttons->addSpacing(4);
    buttons->addWidget(m_spinner);
    m_spinner->setRunning(false);
    layout->addLayout(buttons);
    updateStars();
}

RateAppSheet::~RateAppSheet()
{
    *m_alive = false;
}

void RateAppSheet::setRating(int rating)
{
    m_rating = std::clamp(rating, 1, 5);
    updateStars();
}

void RateAppSheet::updateStars()
{
    const QColor blue(0, 122, 255);
    const QColor grey(142, 142, 147);
    for (int i = 0; i < 5; ++i) {
        const bool filled = m_rating >= i + 1;
        m_stars[static_cast<size_t>(i)]->setIcon(shellIcon(
            filled ? QStringLiteral("star.fill") : QStringLiteral("star"), filled ? blue : grey));
        m_stars[static_cast<size_t>(i)]->setProperty("filled", filled);
    }
}

QString RateAppSheet::errorText() const
{
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

void RateAppSheet::setSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    m_name->setEnabled(!submitting);
    m_review->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_submit->setEnabled(!submitting);
    m_spinner->setRunning(submitting);
}

void RateAppSheet::submit()
{
    if (m_isSubmitting)
        return;
    setSubmitting(true);
    m_error->clear();
    m_error->hide();
    std::weak_ptr<bool> alive = m_alive;
    QPointer<RateAppSheet> self(this);
    m_submitter.submitReview(
        m_rating, m_name->text(), m_review->text(), [alive, self](std::optional<QString> error) {
            if (error)
                qWarning().noquote() << QStringLiteral("Failed to submit review: ") + *error;
            if (alive.expired() || !self)
                return;
            // The completion steps run on a later turn, as the sheet's own.
            QMetaObject::invokeMethod(
                self,
                [self, error] {
                    if (self)
                        self->finished(error);
                },
                Qt::QueuedConnection);
        });
}

void RateAppSheet::finished(const std::optional<QString> &error)
{
    setSubmitting(false);
    if (!error) {
        accept();
        return;
    }
    m_error->setText(tr("Your review could not be sent: %1").arg(*error));
    m_error->show();
}

#include "App/AboutView.h"

#include "Extensions/ProductInfo.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr qint64 kMaximumLicenseSize = 4 * 1024 * 1024;

QFont pixelFont(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
} // namespace

ThirdPartyLicensesView::ThirdPartyLicensesView(QWidget *parent, const QString &path)
    : QDialog(parent), m_licenseText(loadLicenseText(path))
{
    setObjectName(QStringLiteral("thirdPartyLicenses"));
    setWindowTitle(tr("Third-Party Licenses"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(520, 420);
    resize(600, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(tr("Third-Party Licenses"), this);
    title->setFont(pixelFont(font(), 17, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch();
    auto *done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("licensesDone"));
    done->setFocusPolicy(Qt::NoFocus);
    done->setDefault(false);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);
    layout->addLayout(header);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("licensesText"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setMarkdown(m_licenseText);
    layout->addWidget(m_browser, 1);
}

QString ThirdPartyLicensesView::loadLicenseText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumLicenseSize)
        return QStringLiteral("License content not found");
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QStringLiteral("License content not found");
    return text;
}

AboutView::AboutView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(tr("About Brindlex"));
    setFixedSize(360, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignHCenter);
    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(64, 64), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *name = new QLabel(appName(ProductInfo::bundleName()), this);
    name->setObjectName(QStringLiteral("appName"));
    name->setFont(pixelFont(font(), 20, QFont::DemiBold));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto *version
        = new QLabel(versionString(ProductInfo::shortVersion(), ProductInfo::buildNumber()), this);
    version->setObjectName(QStringLiteral("versionString"));
    version->setFont(pixelFont(font(), 11, QFont::Normal));
    version->setAlignment(Qt::AlignCenter);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ViewExtensions::setTextColor(version, &SystemColors::secondaryLabel);
    layout->addWidget(version);
    layout->addSpacing(4);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    auto *licenses = new QPushButton(tr("Licenses"), this);
    licenses->setAutoDefault(false);
    connect(licenses, &QPushButton::clicked, this, &AboutView::showLicenses);
    buttons->addWidget(licenses);
    auto *website = new QPushButton(tr("Website"), this);
    website->setAutoDefault(false);
    connect(website, &QPushButton::clicked, this, [] {
        const QUrl url(ProductInfo::homePage(), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            QDesktopServices::openUrl(url);
    });
    buttons->addWidget(website);
    buttons->addStretch();
    layout->addLayout(buttons);
}

QString AboutView::appName(const std::optional<QString> &bundleName)
{
    return bundleName.value_or(QStringLiteral("Brindlex"));
}

QString AboutView::versionString(const std::optional<QString> &shortVersion,
                                 const std::optional<QString> &buildNumber)
{
    return QStringLiteral("Version ") + shortVersion.value_or(QStringLiteral("1.0"))
        + QStringLiteral(" (") + buildNumber.value_or(QStringLiteral("1")) + QStringLiteral(")");
}

void AboutView::showLicenses()
{
    if (ThirdPartyLicensesView *open = licensesSheet()) {
        open->raise();
        return;
    }
    auto *sheet = new ThirdPartyLicensesView(this);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

ThirdPartyLicensesView *AboutView::licensesSheet() const
{
    for (auto *sheet :
         findChildren<ThirdPartyLicensesView *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

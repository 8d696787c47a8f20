#include "Modules/Text/TextAnalysis/TokenizerSettingsSheet.h"

#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Text/TextAnalysis/TokenizerSettingsModel.h"
#include "Platform/IconProvider.h"
#include "Platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QProgressBar *miniSpinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(32, 8);
    return bar;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QToolButton *warningButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(IconProvider::shared().icon(QStringLiteral("exclamationmark.triangle.fill"), QColor(0xf9, 0x73, 0x16)));
    return button;
}

} // namespace

TokenizerSettingsSheet::TokenizerSettingsSheet(std::function<void()> onFinished, QWidget *parent)
    : QDialog(parent), m_onFinished(std::move(onFinished))
{
    setObjectName(QStringLiteral("tokenizerSettingsSheet"));
    setWindowTitle(QStringLiteral("Tokenizers"));
    setFixedWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *form = new QWidget(this);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 8);
    formLayout->setSpacing(6);

    auto *offline = new QGroupBox(QStringLiteral("Offline"), form);
    auto *offlineLayout = new QVBoxLayout(offline);
    offlineLayout->setSpacing(12);
    for (TokenEncoding encoding : TokenEncoding::allCases()) {
        auto *row = new LocalEncodingRowModel(encoding, UserDefaults::standard(), this);
        m_local.append(row);
        offlineLayout->addWidget(makeLocalRow(row));
        row->appear();
    }
    formLayout->addWidget(offline);
    formLayout->addWidget(caption(QStringLiteral("Counted on this computer. Each model needs a one-time vocabulary download."), form));

    auto *api = new QGroupBox(QStringLiteral("API"), form);
    auto *apiLayout = new QVBoxLayout(api);
    apiLayout->setSpacing(16);
    for (TokenProvider provider : TokenProvider::allCases()) {
        auto *row = new APIProviderRowModel(provider, UserDefaults::standard(), this);
        m_providers.append(row);
        apiLayout->addWidget(makeProviderRow(row));
        row->appear();
    }
    formLayout->addSpacing(8);
    formLayout->addWidget(api);
    formLayout->addWidget(caption(QStringLiteral("Counting sends your text to the provider over the network and requires an "
                                                 "API key. Your key is stored securely in the system keyring."), form));
    layout->addWidget(form);

    // A hairline in the separator colour, not the frame's text-coloured groove.
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("buttonDivider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    ViewExtensions::setTextColor(line, &SystemColors::separator);
    layout->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->addStretch(1);
    auto *doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setDefault(true);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(doneButton);
    layout->addLayout(buttons);
}

TokenizerSettingsSheet::~TokenizerSettingsSheet()
{
    for (APIProviderRowModel *row : std::as_const(m_providers))
        row->disappear();
}

void TokenizerSettingsSheet::done(int result)
{
    for (APIProviderRowModel *row : std::as_const(m_providers))
        row->disappear();
    QDialog::done(result);
    if (!m_finished) {
        m_finished = true;
        if (m_onFinished)
            m_onFinished();
    }
}

QWidget *TokenizerSettingsSheet::makeLocalRow(LocalEncodingRowModel *row)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(new QLabel(row->encoding().displayName(), box));
    names->addWidget(caption(row->encoding().id(), box));
    header->addLayout(names, 1);
    auto *toggle = new QCheckBox(box);
    toggle->setAccessibleName(row->encoding().displayName());
    header->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto *control = new QWidget(box);
    auto *controlLayout = new QHBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->setSpacing(8);
    auto *spinner = miniSpinner(control);
    auto *downloading = new QLabel(QStringLiteral("Downloading\u2026"), control);
    downloading->setForegroundRole(QPalette::PlaceholderText);
    auto *remove = ViewExtensions::linkButton(QStringLiteral("Delete Vocabulary"), control, true);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: #dc2626; border: none; padding: 0; text-align: left; }"));
    auto *download = ViewExtensions::linkButton(row->downloadTitle(), control, true);
    auto *warning = warningButton(control);
    // The row is as tall as its tallest part whichever parts show, so the rows below keep their
    // place when the warning appears or a download starts.
    int height = 0;
    for (QWidget *part : std::initializer_list<QWidget *> {spinner, downloading, remove, download, warning}) {
        controlLayout->addWidget(part);
        height = std::max(height, part->sizeHint().height());
    }
    controlLayout->addStretch(1);
    control->setFixedHeight(height);
    column->addWidget(control);

    connect(toggle, &QCheckBox::toggled, row, &LocalEncodingRowModel::setEnabled);
    connect(download, &QPushButton::clicked, row, &LocalEncodingRowModel::download);
    connect(remove, &QPushButton::clicked, row, &LocalEncodingRowModel::deleteVocabulary);
    const auto refresh = [=] {
        const QSignalBlocker block(toggle);
        toggle->setChecked(row->enabled());
        control->setVisible(row->enabled());
        spinner->setVisible(row->isDownloading());
        downloading->setVisible(row->isDownloading());
        remove->setVisible(!row->isDownloading() && row->isAvailable());
        download->setVisible(!row->isDownloading() && !row->isAvailable());
        warning->setVisible(!row->isDownloading() && !row->isAvailable() && row->errorMessage().has_value());
        warning->setToolTip(row->errorMessage().value_or(QString()));
    };
    connect(row, &LocalEncodingRowModel::changed, box, refresh);
    refresh();
    return box;
}

QWidget *TokenizerSettingsSheet::makeProviderRow(APIProviderRowModel *row)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(row->provider().displayName(), box), 1);
    auto *toggle = new QCheckBox(box);
    toggle->setAccessibleName(row->provider().displayName());
    header->addWidget(toggle);
    column->addLayout(header);

    auto *details = new QWidget(box);
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(16);
    auto *key = new QLineEdit(details);
    key->setPlaceholderText(QStringLiteral("API Key"));
    key->setAccessibleName(QStringLiteral("API Key"));
    key->setEchoMode(QLineEdit::Password);
    detailsLayout->addWidget(key);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(6);
    pickerRow->addWidget(new QLabel(QStringLiteral("Model"), details));
    auto *picker = new QComboBox(details);
    picker->setAccessibleName(QStringLiteral("Model"));
    pickerRow->addWidget(picker, 1);
    auto *spinner = miniSpinner(details);
    auto *warning = warningButton(details);
    pickerRow->addWidget(spinner);
    pickerRow->addWidget(warning);
    detailsLayout->addLayout(pickerRow);
    column->addWidget(details);

    connect(toggle, &QCheckBox::toggled, row, &APIProviderRowModel::setEnabled);
    connect(key, &QLineEdit::textEdited, row, &APIProviderRowModel::setKey);
    connect(warning, &QToolButton::clicked, row, [row] { row->loadModels(true); });
    connect(picker, &QComboBox::activated, row, [row, picker](int index) {
        row->setSelectedModelID(picker->itemData(index).toString());
    });
    const auto refresh = [=] {
        const QSignalBlocker a(toggle), b(picker);
        toggle->setChecked(row->enabled());
        details->setVisible(row->enabled());
        if (key->text() != row->key())
            key->setText(row->key());
        picker->clear();
        if (row->models().isEmpty()) {
            picker->addItem(QStringLiteral("\u2014"), row->selectedModelID());
        } else {
            for (const ProviderModel &model : row->models())
                picker->addItem(model.displayName, model.id);
            picker->setCurrentIndex(std::max(0, picker->findData(row->selectedModelID())));
        }
        picker->setEnabled(!row->models().isEmpty() && !row->isLoadingModels());
        spinner->setVisible(row->isLoadingModels());
        warning->setVisible(!row->isLoadingModels() && row->loadError().has_value());
        warning->setToolTip(row->loadError().value_or(QString()));
    };
    connect(row, &APIProviderRowModel::changed, box, refresh);
    refresh();
    return box;
}

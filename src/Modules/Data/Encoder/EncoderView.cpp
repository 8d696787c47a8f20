#include "Modules/Data/Encoder/EncoderView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/ViewKit/OverlayMessage.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Data/Encoder/EncoderViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QHideEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

EncoderView::EncoderView(const QString &windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_model(new EncoderViewModel(windowID, UserDefaults::standard(), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    auto spacer = [toolbar] {
        auto *space = new QWidget(toolbar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return space;
    };
    toolbar->addWidget(spacer());
    QStringList modes;
    for (const EncoderMode mode : EncoderModes::allCases)
        modes.append(EncoderModes::rawValue(mode));
    m_modePicker = new TabPicker(modes, int(m_model->mode()), toolbar);
    m_modePicker->setAccessibleName(QStringLiteral("Mode"));
    toolbar->addWidget(m_modePicker);
    toolbar->addWidget(spacer());
    m_formatPicker = new QComboBox(toolbar);
    m_formatPicker->setAccessibleName(QStringLiteral("Format"));
    for (const EncoderFormat format : EncoderFormats::allCases)
        m_formatPicker->addItem(EncoderFormats::rawValue(format));
    m_formatPicker->setToolTip(QStringLiteral("Select encoding/decoding format."));
    m_formatPicker->setMinimumContentsLength(8);
    toolbar->addWidget(m_formatPicker);
    layout->addWidget(toolbar);

    ThemeManager *themes = environment ? environment->themeManager : nullptr;
    SettingsManager *settings = environment ? environment->settingsManager : nullptr;
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_input = new FastTextView(m_model->input(), FastTextView::Options {}, themes, settings, splitter);
    FastTextView::Options readOnly;
    readOnly.isEditable = false;
    m_outputArea = new OverlayMessagePane(splitter);
    m_output = new FastTextView(QString(), readOnly, themes, settings);
    m_outputArea->setContent(m_output);
    splitter->addWidget(m_input);
    splitter->addWidget(m_outputArea);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    ViewExtensions::useContentBackground(this);

    m_input->setOnTextChange([this](const QString &text) {
        m_model->setInput(text);
        // "No Result" follows the input at once; the output follows the debounced run.
        refreshResult();
    });
    connect(m_modePicker, &TabPicker::selected, this,
            [this](int index) { m_model->setMode(EncoderModes::allCases[std::size_t(index)]); });
    connect(m_formatPicker, &QComboBox::activated, this,
            [this](int index) { m_model->setFormat(EncoderFormats::allCases[std::size_t(index)]); });
    connect(m_model, &EncoderViewModel::settingsChanged, this, &EncoderView::refreshSettings);
    connect(m_model, &EncoderViewModel::resultChanged, this, &EncoderView::refreshResult);
    refreshSettings();
    refreshResult();
}

EncoderView::~EncoderView()
{
    m_model->screenWillDisappear();
}

QString EncoderView::overlayText() const
{
    return m_outputArea->messageTitle();
}

void EncoderView::refreshSettings()
{
    m_modePicker->setSelectedIndex(int(m_model->mode()));
    m_formatPicker->setCurrentIndex(int(m_model->format()));
}

void EncoderView::refreshResult()
{
    const QString &output = m_model->output();
    // The same result object again is not laid out again.
    if (output.constData() != m_shownOutput.constData() || output.size() != m_shownOutput.size()) {
        m_shownOutput = output;
        m_output->setText(m_shownOutput);
    }
    if (m_model->input().isEmpty())
        m_outputArea->setMessage(QStringLiteral("No Result"));
    else if (!m_model->error().isEmpty())
        m_outputArea->setMessage(m_model->error(), QStringLiteral("exclamationmark.triangle"));
    else
        m_outputArea->setMessage(std::nullopt);
}

void EncoderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->screenDidAppear();
}

void EncoderView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->screenWillDisappear();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::encoder,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new EncoderView(arguments.windowID, arguments.environment, parent);
                            })

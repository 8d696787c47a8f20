#include "Modules/Text/TextAnalysis/TextAnalysisView.h"
#include "Extensions/ViewExtensions.h"

#include "Components/Document/DocumentToolbar.h"
#include "Components/FastTextView/FastTextView.h"
#include "Components/FindBar/TextFindBar.h"
#include "Components/PaletteIcons.h"
#include "Components/RecentFilesMenu.h"
#include "Modules/Text/TextAnalysis/TokenizerSettingsSheet.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString bytes(qint64 count)
{
    return QString::number(count) + QStringLiteral(" bytes");
}

} // namespace

TextInspectorView::TextInspectorView(const QString &windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_host(this, TextInspectorViewModel::description())
{
    setObjectName(QStringLiteral("textInspectorView"));
    m_model = new TextInspectorViewModel(windowID, &m_host, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(18, 18));
    auto *open = new QToolButton(toolbar);
    open->setText(QStringLiteral("Open"));
    PaletteIcons::follow(open, QStringLiteral("icons8-folder"), QPalette::WindowText);
    open->setToolTip(QStringLiteral("Open a file for text analysis."));
    open->setPopupMode(QToolButton::InstantPopup);
    m_openMenu = new QMenu(open);
    connect(m_openMenu, &QMenu::aboutToShow, this, &TextInspectorView::rebuildOpenMenu);
    open->setMenu(m_openMenu);
    toolbar->addWidget(open);
    DocumentViewKit::attach(this, m_model->documentSession());
    toolbar->addSeparator();
    // Ctrl+F belongs to the Edit menu, which reaches this tool; the button names it only.
    QAction *find = toolbar->addAction(QStringLiteral("Find"), m_model, &TextInspectorViewModel::showFind);
    PaletteIcons::follow(find, QStringLiteral("magnifyingglass"), toolbar);
    find->setToolTip(QStringLiteral("Find in text. (Ctrl+F)"));
    layout->addWidget(toolbar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    m_editorPane = new QWidget(splitter);
    m_editorPane->setMinimumWidth(300);
    m_editorLayout = new QVBoxLayout(m_editorPane);
    m_editorLayout->setContentsMargins(0, 0, 0, 0);
    m_editorLayout->setSpacing(0);
    FastTextView::Options options;
    m_text = new FastTextView(m_model->input(), options, environment ? environment->themeManager : nullptr,
                              environment ? environment->settingsManager : nullptr, m_editorPane);
    m_text->setObjectName(QStringLiteral("textInspectorText"));
    m_text->setOnTextChange([this](const QString &text) { m_model->setInput(text); });
    m_text->textView()->viewport()->installEventFilter(this);
    m_text->textView()->setAcceptDrops(true);
    m_editorLayout->addWidget(m_text, 1);
    splitter->addWidget(m_editorPane);

    auto *scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(220);
    scroll->setMaximumWidth(300);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *stats = new QWidget(scroll);
    auto *statsLayout = new QVBoxLayout(stats);
    statsLayout->setContentsMargins(12, 12, 12, 12);
    statsLayout->setSpacing(10);

    auto *counts = new QWidget;
    auto *countsGrid = new QGridLayout(counts);
    for (const char *label : {"Words", "Chars", "Sentences", "Lines", "Paragraphs"})
        addRow(countsGrid, QString::fromLatin1(label));
    statsLayout->addWidget(makeSection(QStringLiteral("Counts"), TextInspectorSection::counts, counts));

    m_tokenRows = new QWidget;
    m_tokenRows->setObjectName(QStringLiteral("textInspectorTokens"));
    new QGridLayout(m_tokenRows);
    auto *settingsButton = new QToolButton;
    settingsButton->setAutoRaise(true);
    settingsButton->setToolTip(QStringLiteral("Configure tokenizers."));
    connect(settingsButton, &QToolButton::clicked, this, [this] { m_model->setShowTokenSettings(true); });
    statsLayout->addWidget(makeSection(QStringLiteral("Tokens"), TextInspectorSection::tokens, m_tokenRows, settingsButton));
    PaletteIcons::follow(settingsButton, QStringLiteral("slider.horizontal.3"), QPalette::WindowText);

    auto *time = new QWidget;
    auto *timeGrid = new QGridLayout(time);
    addRow(timeGrid, QStringLiteral("Reading Time"));
    addRow(timeGrid, QStringLiteral("Speaking Time"));
    statsLayout->addWidget(makeSection(QStringLiteral("Time Estimates"), TextInspectorSection::time, time));

    auto *encoding = new QWidget;
    auto *encodingGrid = new QGridLayout(encoding);
    for (const char *label : {"ASCII Size", "ASCII-only", "UTF-8 Size", "UTF-16 Size", "BOM Present", "Line Endings"})
        addRow(encodingGrid, QString::fromLatin1(label));
    statsLayout->addWidget(makeSection(QStringLiteral("Encoding"), TextInspectorSection::encoding, encoding));
    statsLayout->addStretch(1);
    scroll->setWidget(stats);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);


    connect(m_model, &TextInspectorViewModel::inputChanged, this, [this] {
        m_text->setText(m_model->input());
        if (m_findBar)
            m_findBar->setRevision(m_model->inputRevision());
    });
    connect(m_model, &TextInspectorViewModel::statsChanged, this, &TextInspectorView::refreshStats);
    connect(m_model, &TextInspectorViewModel::tokensChanged, this, &TextInspectorView::refreshTokens);
    connect(m_model, &TextInspectorViewModel::findChanged, this, &TextInspectorView::refreshFind);
    connect(m_model, &TextInspectorViewModel::sectionsChanged, this, [this] {
        for (const auto &[section, body] : std::as_const(m_sectionBodies))
            body->setVisible(m_model->isExpanded(section));
    });
    refreshStats();
    refreshTokens();
}

QLabel *TextInspectorView::addRow(QGridLayout *grid, const QString &label)
{
    const int row = grid->rowCount();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(label), row, 0);
    auto *value = new QLabel;
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setForegroundRole(QPalette::PlaceholderText);
    grid->addWidget(value, row, 1);
    grid->setColumnStretch(0, 1);
    m_values.insert(label, value);
    return value;
}

QWidget *TextInspectorView::makeSection(const QString &title, TextInspectorSection section, QWidget *content,
                                        QWidget *accessory)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("statisticsSection"));
    box->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *toggle = new QToolButton(box);
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setChecked(m_model->isExpanded(section));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(toggle->isChecked() ? Qt::DownArrow : Qt::RightArrow);
    toggle->setAutoRaise(true);
    // A disclosure title, not a pressed button.
    ViewExtensions::setFollowingStyleSheet(
        toggle, QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    QFont font = toggle->font();
    font.setWeight(QFont::DemiBold);
    toggle->setFont(font);
    header->addWidget(toggle);
    header->addStretch(1);
    if (accessory)
        header->addWidget(accessory);
    column->addLayout(header);
    column->addWidget(content);
    content->setVisible(toggle->isChecked());
    connect(toggle, &QToolButton::toggled, this, [this, toggle, section](bool on) {
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        m_model->setExpanded(section, on);
    });
    m_sectionBodies.append({section, content});
    return box;
}

QString TextInspectorView::rowValue(const QString &label) const
{
    const QLabel *value = m_values.value(label);
    return value ? value->text() : QString();
}

void TextInspectorView::refreshStats()
{
    const TextStats &stats = m_model->stats();
    m_values[QStringLiteral("Words")]->setText(QString::number(stats.wordCount));
    m_values[QStringLiteral("Chars")]->setText(QString::number(stats.charCount));
    m_values[QStringLiteral("Sentences")]->setText(QString::number(stats.sentenceCount));
    m_values[QStringLiteral("Lines")]->setText(QString::number(stats.lineCount));
    m_values[QStringLiteral("Paragraphs")]->setText(QString::number(stats.paragraphCount));
    m_values[QStringLiteral("Reading Time")]->setText(TextStatistics::formatMinutes(stats.readingTime));
    m_values[QStringLiteral("Speaking Time")]->setText(TextStatistics::formatMinutes(stats.speakingTime));
    m_values[QStringLiteral("ASCII Size")]->setText(bytes(stats.asciiBytes));
    m_values[QStringLiteral("ASCII-only")]->setText(stats.isASCII ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_values[QStringLiteral("UTF-8 Size")]->setText(bytes(stats.utf8Bytes));
    m_values[QStringLiteral("UTF-16 Size")]->setText(bytes(stats.utf16Bytes));
    m_values[QStringLiteral("BOM Present")]->setText(stats.hasBOM ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_values[QStringLiteral("Line Endings")]->setText(stats.newlineStyle);
}

void TextInspectorView::refreshTokens()
{
    auto *grid = static_cast<QGridLayout *>(m_tokenRows->layout());
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const TextInspectorViewModel::TokenRow &token : m_model->tokenRows()) {
        using Value = TextInspectorViewModel::TokenRow::Value;
        if (token.value == Value::message) {
            auto *label = new QLabel(token.label, m_tokenRows);
            label->setForegroundRole(QPalette::PlaceholderText);
            grid->addWidget(label, row++, 0, 1, 2);
            continue;
        }
        grid->addWidget(new QLabel(token.label, m_tokenRows), row, 0);
        QWidget *value = nullptr;
        switch (token.value) {
        case Value::configure: {
            auto *button = ViewExtensions::linkButton(QStringLiteral("Configure"), m_tokenRows);
            connect(button, &QPushButton::clicked, this, [this] { m_model->setShowTokenSettings(true); });
            value = button;
            break;
        }
        case Value::spinner: {
            auto *spinner = new QProgressBar(m_tokenRows);
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(15, 15);
            value = spinner;
            break;
        }
        case Value::number: {
            auto *label = new QLabel(QString::number(token.number), m_tokenRows);
            label->setForegroundRole(QPalette::PlaceholderText);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value = label;
            break;
        }
        case Value::retry: {
            auto *button = new QToolButton(m_tokenRows);
            button->setAutoRaise(true);
            PaletteIcons::follow(button, QStringLiteral("exclamationmark.arrow.circlepath"), QPalette::WindowText);
            button->setToolTip(token.help);
            const TokenProvider provider = *token.provider;
            connect(button, &QToolButton::clicked, this, [this, provider] { m_model->refreshProvider(provider); });
            value = button;
            break;
        }
        case Value::count: {
            auto *button = ViewExtensions::linkButton(QStringLiteral("Count"), m_tokenRows);
            const TokenProvider provider = *token.provider;
            connect(button, &QPushButton::clicked, this, [this, provider] { m_model->refreshProvider(provider); });
            value = button;
            break;
        }
        case Value::message:
            break;
        }
        if (value) {
            value->setObjectName(QStringLiteral("tokenValue") + token.label);
            grid->addWidget(value, row, 1, Qt::AlignRight);
        }
        ++row;
    }
    grid->setColumnStretch(0, 1);
    if (m_model->showTokenSettings())
        QTimer::singleShot(0, this, &TextInspectorView::presentTokenSettings);
}

void TextInspectorView::presentTokenSettings()
{
    if (findChild<TokenizerSettingsSheet *>())
        return;
    QPointer<TextInspectorViewModel> model(m_model);
    auto *sheet = new TokenizerSettingsSheet([model] {
        if (!model)
            return;
        model->setShowTokenSettings(false);
        model->refreshTokens();
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void TextInspectorView::refreshFind()
{
    DocumentViewKit::updateFindBar(m_findBar, m_model->documentSession(), m_editorPane, m_editorLayout,
                                   m_model->inputRevision());
    DocumentToolbar::showFindMatch(m_text, m_model->currentFindHighlight(), m_model->findJumpRequest(), palette());
}

void TextInspectorView::rebuildOpenMenu()
{
    // Ctrl+O belongs to the File menu, which reaches the tool in front.
    RecentFilesMenu::fill(
        m_openMenu, m_model->recentFiles(), [this] { m_model->openFile(); },
        [this](const RecentURLItem &item) { m_model->openRecentFile(item); },
        [this] { m_model->clearRecentFiles(); });
}

void TextInspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->screenDidAppear();
}

bool TextInspectorView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text->textView()->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasUrls()) {
                // Only the first item is taken.
                const QList<QUrl> urls = drop->mimeData()->urls();
                if (!urls.isEmpty())
                    m_model->loadDroppedFileURL(urls.first().toString().toUtf8());
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::textInspector, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new TextInspectorView(arguments.windowID, arguments.environment, parent);
})

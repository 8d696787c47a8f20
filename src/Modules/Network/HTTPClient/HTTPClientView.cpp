#include "Modules/Network/HTTPClient/HTTPClientView.h"

#include "Components/HTTPTextView/HTTPTextView.h"
#include "Components/HTTPTextView/NSTextViewGutter.h"
#include "Components/Document/DocumentToolbar.h"
#include "Components/ShellIcons.h"
#include "Components/ViewKit/DynamicSplitView.h"
#include "Modules/Network/HTTPClient/HTTPResponseView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

DocumentDescription environmentDescription()
{
    DocumentDescription d = HTTPClientViewModel::description();
    d.objectNamePrefix = QStringLiteral("httpEnvironment");
    d.openPanelTitle = QStringLiteral("Select Environment File");
    d.openPanelShowsHiddenFiles = true;
    d.openFilters = {QStringLiteral("Environment files (*.env)"), QStringLiteral("All files (*)")};
    return d;
}

} // namespace

HTTPClientView::HTTPClientView(QString windowID, const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_host(this, HTTPClientViewModel::description()),
      m_environmentHost(this, environmentDescription())
{
    setObjectName(QStringLiteral("httpClientView"));
    m_model = new HTTPClientViewModel(std::move(windowID), &m_host, this);
    DocumentViewKit::attach(this, m_model->session());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(m_toolbar);

    ThemeManager *themes = environment ? environment->themeManager : nullptr;
    SettingsManager *settings = environment ? environment->settingsManager : nullptr;
    m_editor = new HTTPTextView(
        m_model->input(), true,
        [this](NSTextViewGutter *gutter, const QString &text) { refreshGutter(gutter, text); },
        [this](int line) { m_model->runAtLine(line); }, themes, &UserDefaults::standard(), this);
    m_editor->setObjectName(QStringLiteral("httpEditor"));
    m_editor->setMinimumWidth(300);
    m_editor->setOnTextChange([this](const QString &text) { m_model->editorTextChanged(text); });
    m_model->setLiveTextSource([this] { return TextSnapshot(m_editor->text()); });
    m_response = new HTTPResponseView(themes, settings, this);
    m_split = new DynamicSplitView(m_model->layoutMode() == HTTPLayoutMode::vertical, m_editor, m_response, this);
    layout->addWidget(m_split, 1);

    connect(m_model, &HTTPClientViewModel::changed, this, &HTTPClientView::refresh);
    connect(m_model, &HTTPClientViewModel::presentationChanged, this, &HTTPClientView::showResponse);
    connect(m_model, &HTTPClientViewModel::gutterLineChanged, this, &HTTPClientView::updateGutterForLine);
    connect(m_model, &HTTPClientViewModel::editorTextReplaced, this, [this] { m_editor->setText(m_model->input()); });
    refresh();
}

HTTPClientView::~HTTPClientView()
{
    // The editor goes first, while the model it reports to still exists.
    m_model->setLiveTextSource({});
    delete m_editor;
    m_editor = nullptr;
}

void HTTPClientView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
    m_editor->setText(m_model->input());
}

void HTTPClientView::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("httpToolbar"));
    m_toolbar->setIconSize(QSize(18, 18));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_openMenu = DocumentToolbar::addFileCommands(m_toolbar, m_model->session(),
                                                  {QStringLiteral("http"), QStringLiteral("HTTP request")});

    m_environmentButton = new QToolButton(m_toolbar);
    m_environmentButton->setObjectName(QStringLiteral("httpEnvironment"));
    m_environmentButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_environmentButton->setPopupMode(QToolButton::InstantPopup);
    m_environmentButton->setFixedWidth(160);
    // The label sits at the leading edge; a tool button centres its own text.
    m_environmentLabel = new QLabel(m_environmentButton);
    m_environmentLabel->setObjectName(QStringLiteral("httpEnvironmentLabel"));
    m_environmentLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *labelRow = new QHBoxLayout(m_environmentButton);
    labelRow->setContentsMargins(8, 0, 18, 0);
    labelRow->addWidget(m_environmentLabel);
    m_environmentMenu = new QMenu(m_environmentButton);
    connect(m_environmentMenu, &QMenu::aboutToShow, this, &HTTPClientView::rebuildEnvironmentMenu);
    m_environmentButton->setMenu(m_environmentMenu);
    m_toolbar->addWidget(m_environmentButton);
    m_toolbar->addSeparator();

    QMenu *menu = DocumentViewKit::addMenuButton(m_toolbar, QStringLiteral("httpSettings"), QStringLiteral("icons8-slider"),
                                                 QStringLiteral("Settings"), QStringLiteral("Settings"));
    menu->addSection(QStringLiteral("Layout"));
    auto *group = new QActionGroup(menu);
    m_sideBySide = menu->addAction(QStringLiteral("Side-by-Side"));
    m_stacked = menu->addAction(QStringLiteral("Stacked"));
    for (QAction *action : {m_sideBySide, m_stacked}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    connect(m_sideBySide, &QAction::triggered, this, [this] { m_model->setLayoutMode(HTTPLayoutMode::horizontal); });
    connect(m_stacked, &QAction::triggered, this, [this] { m_model->setLayoutMode(HTTPLayoutMode::vertical); });
}

void HTTPClientView::rebuildEnvironmentMenu()
{
    m_environmentMenu->clear();
    QPointer<HTTPClientViewModel> model(m_model);
    m_environmentMenu->addAction(QStringLiteral("Select Environment…"), this, [this, model] {
        m_environmentHost.presentOpenPanel([model](std::optional<QString> path) {
            if (model && path)
                model->addEnvironment(*path);
        });
    });
    if (m_model->recentEnvs().isEmpty())
        return;
    m_environmentMenu->addSeparator();
    const QIcon check = shellIcon(QStringLiteral("checkmark"), palette().color(QPalette::WindowText));
    const QString none = QString::fromLatin1(HTTPClientViewModel::noEnvironment);
    QAction *noneAction = m_environmentMenu->addAction(QStringLiteral("None"), m_model,
                                                       [model, none] { if (model) model->selectEnvironment(none); });
    if (m_model->selectedEnvPath() == none)
        noneAction->setIcon(check);
    for (const QString &path : m_model->recentEnvs()) {
        QAction *action = m_environmentMenu->addAction(m_model->envDisplayName(path), m_model,
                                                       [model, path] { if (model) model->selectEnvironment(path); });
        if (m_model->selectedEnvPath() == path)
            action->setIcon(check);
    }
    m_environmentMenu->addSeparator();
    m_environmentMenu->addAction(QStringLiteral("Manage…"), this, &HTTPClientView::presentManageEnvironments);
}

void HTTPClientView::presentManageEnvironments()
{
    auto *sheet = new QDialog(m_host.dialogParent());
    sheet->setObjectName(QStringLiteral("httpManageEnvironments"));
    sheet->setWindowTitle(QStringLiteral("Manage Environment Files"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(400, 300);
    auto *layout = new QVBoxLayout(sheet);
    auto *title = new QLabel(QStringLiteral("Manage Environment Files"), sheet);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);
    auto *line = new QFrame(sheet);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto *rows = new QWidget(sheet);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    QPointer<HTTPClientViewModel> model(m_model);
    const auto fill = [rows, rowsLayout, model] {
        while (QLayoutItem *item = rowsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (!model)
            return;
        if (model->recentEnvs().isEmpty()) {
            auto *empty = new QLabel(QStringLiteral("No environment files added yet."), rows);
            empty->setForegroundRole(QPalette::PlaceholderText);
            empty->setContentsMargins(0, 8, 0, 0);
            rowsLayout->addWidget(empty);
        }
        for (const QString &path : model->recentEnvs()) {
            auto *row = new QWidget(rows);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 2);
            auto *name = new QLabel(row);
            name->setText(name->fontMetrics().elidedText(model->envDisplayName(path), Qt::ElideMiddle, 320));
            name->setToolTip(path);
            auto *remove = new QToolButton(row);
            remove->setAutoRaise(true);
            remove->setIcon(shellIcon(QStringLiteral("trash"), QColor(255, 59, 48)));
            remove->setToolTip(QStringLiteral("Remove"));
            QObject::connect(remove, &QToolButton::clicked, row, [model, path] {
                if (model)
                    model->removeEnv(path);
            });
            rowLayout->addWidget(name);
            rowLayout->addStretch(1);
            rowLayout->addWidget(remove);
            rowsLayout->addWidget(row);
        }
        rowsLayout->addStretch(1);
    };
    fill();
    connect(m_model, &HTTPClientViewModel::changed, sheet, fill);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    sheet->open();
}

void HTTPClientView::refresh()
{
    setWindowTitle(m_model->viewTitle());
    const QString label = m_model->selectedEnvPathLabel();
    m_environmentButton->setAccessibleName(label);
    m_environmentLabel->setText(m_environmentLabel->fontMetrics().elidedText(label, Qt::ElideMiddle, 160 - 26));
    {
        const QSignalBlocker a(m_sideBySide), b(m_stacked);
        const bool vertical = m_model->layoutMode() == HTTPLayoutMode::vertical;
        m_sideBySide->setChecked(!vertical);
        m_stacked->setChecked(vertical);
    }
    m_split->setVertical(m_model->layoutMode() == HTTPLayoutMode::vertical);
    showResponse();
}

void HTTPClientView::showResponse()
{
    m_response->show(m_model->currentRequest(), m_model->currentResponse(), m_model->isLoading(),
                     m_model->presentation());
}

void HTTPClientView::refreshGutter(NSTextViewGutter *gutter, const QString &text)
{
    m_gutter = gutter;
    gutter->removeAllAccessories();
    for (const int line : HTTPClientViewModel::requestLines(text))
        placeRunButton(line, m_model->runningRequestLine() == line, text);
}

void HTTPClientView::updateGutterForLine(int line, bool running)
{
    if (!m_gutter)
        return;
    m_gutter->removeAccessory(line);
    placeRunButton(line, running, std::nullopt);
}

void HTTPClientView::placeRunButton(int line, bool running, const std::optional<QString> &text)
{
    const QColor tint = running ? QColor(255, 59, 48) : QColor(52, 199, 89);
    const QString image = running ? QStringLiteral("stop.circle.fill") : QStringLiteral("play.circle.fill");
    QPointer<HTTPClientViewModel> model(m_model);
    // A button put back after a run parses the editor's text as it is then.
    m_gutter->addAccessory(line, shellIcon(image, tint), [model, line, running, text] {
        if (!model)
            return;
        if (running)
            model->stop(line);
        else
            model->play(line, text.value_or(model->currentEditorText()));
    });
    if (QToolButton *button = m_gutter->accessories().value(line))
        button->setAccessibleName(running ? QStringLiteral("Stop") : QStringLiteral("Execute"));
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::httpClient, [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
    return new HTTPClientView(arguments.windowID, arguments.environment, parent);
})

// The JSON tool's widgets under the offscreen platform: the root view's wiring from a loaded
// file through validation, the outline and its inspector, to the query tab and the title.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/FileState/PromptDialog.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/NotificationNames.h"
#include "JSONTestPrinters.h"
#include "Modules/Data/JSON/JSONBannerButton.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONEditorView.h"
#include "Modules/Data/JSON/JSONDetailPanel.h"
#include "Modules/Data/JSON/JSONQueryTabView.h"
#include "Modules/Data/JSON/JSONSidebarView.h"
#include "Modules/Data/JSON/JSONTableView.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "Modules/Data/JSON/JSONTreeTabView.h"
#include "Modules/Data/JSON/JSONView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using testing_support::waitUntil;

namespace {

class JSONViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults &defaults = UserDefaults::standard();
        for (const QString &key : defaults.allKeys())
            defaults.remove(key);
        // The demonstration stays out of the way unless a test asks for it.
        defaults.setBool(QStringLiteral("json.didLoadDemo"), true);
        view = std::make_unique<JSONView>(id, nullptr);
        view->resize(1200, 800);
        view->show();
        ASSERT_TRUE(waitUntil([this] { return view->viewModel()->session()->editorBridge() != nullptr; }));
    }
    void TearDown() override
    {
        view.reset();
        JSONViewModel::drainDraftWrites();
    }

    QString writeDocument(const QByteArray &text)
    {
        const QString path = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/doc.json");
        EXPECT_TRUE(testing_support::writeFile(path, text));
        return path;
    }
    JSONDocumentSession &session() { return *view->viewModel()->session(); }
    QString editorText() { return view->editor()->codeEditor()->text(); }

    const QString id = QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA");
    std::unique_ptr<JSONView> view;
};

} // namespace

TEST_F(JSONViewTest, ALoadedFileReachesTheEditorTheTitleAndTheOutline)
{
    EXPECT_EQ(view->windowTitle(), QStringLiteral("JSON Editor (Untitled Draft)"));
    const QString path = writeDocument("{\"a\": [1, 2], \"b\": \"x\"}");
    NotificationCenter::defaultCenter().post(Notifications::jsonLoadFromFile, QUrl::fromLocalFile(path));
    EXPECT_EQ(editorText(), QStringLiteral("{\"a\": [1, 2], \"b\": \"x\"}"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("doc.json"));

    JSONTreeTabView *tree = view->sidebar()->treeTab();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(waitUntil([tree] { return tree->table()->tableModel()->rowCount() == 5; }));

    // Typing makes the document dirty once the editor reports it.
    view->editor()->codeEditor()->bridge()->applyTextEdit({2, 1}, QStringLiteral("z"));
    ASSERT_TRUE(waitUntil([this] { return session().isDirty(); }, 3000));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("doc.json \u2022"));
    ASSERT_TRUE(waitUntil([tree] {
        return tree->model()->treeDocument() && tree->model()->treeDocument()->key(1) == QStringLiteral("z");
    }, 3000));
}

TEST_F(JSONViewTest, AnInvalidDocumentShowsTheBannerAndRepairs)
{
    session().replaceCommittedText(QStringLiteral("{\"a\": 1"));
    ASSERT_TRUE(waitUntil([this] { return view->errorBanner()->isVisible(); }));
    EXPECT_EQ(view->errorBanner()->type(), StatusBannerType::error);
    const QString message = view->errorBanner()->messageLabel()->text();
    EXPECT_TRUE(message.endsWith(QStringLiteral("(Line 1, Column 8)"))) << message.toStdString();
    ASSERT_TRUE(waitUntil(
        [this] { return view->errorBannerButton()->text() == QStringLiteral("Repair"); }));
    view->errorBannerButton()->click();
    EXPECT_EQ(editorText(), QStringLiteral("{\"a\": 1}"));
    ASSERT_TRUE(waitUntil([this] { return !view->errorBanner()->isVisible(); }));
}

TEST_F(JSONViewTest, TheInspectorWritesAValueIntoTheEditor)
{
    session().replaceCommittedText(QStringLiteral("{\"n\": 1, \"s\": \"old\"}"));
    JSONTreeTabView *tree = view->sidebar()->treeTab();
    ASSERT_TRUE(waitUntil([tree] { return tree->table()->tableModel()->rowCount() == 3; }));
    JSONTableView *table = tree->table();
    table->setCurrentIndex(table->tableModel()->index(2));
    ASSERT_TRUE(waitUntil([tree] { return tree->inspector() != nullptr; }));
    JSONInspectorPanel *inspector = tree->inspector();
    EXPECT_EQ(inspector->model()->entry().path, QStringLiteral("$.s"));
    EXPECT_FALSE(inspector->saveButton()->isEnabled());
    inspector->stringEditor()->setPlainText(QStringLiteral("new \"one\""));
    EXPECT_TRUE(inspector->saveButton()->isEnabled());
    inspector->saveButton()->click();
    EXPECT_EQ(editorText(), QStringLiteral("{\"n\": 1, \"s\": \"new \\\"one\\\"\"}"));
    EXPECT_EQ(tree->table()->tableModel()->presentation(2).value, QStringLiteral("\"new \\\"one\\\"\""));

    // A number through the locale's field.
    table->setCurrentIndex(table->tableModel()->index(1));
    ASSERT_TRUE(waitUntil([inspector] { return inspector->model()->entry().path == QStringLiteral("$.n"); }));
    inspector->numberField()->selectAll();
    QTest::keyClicks(inspector->numberField(), QStringLiteral("2.5"));
    inspector->saveButton()->click();
    EXPECT_EQ(editorText(), QStringLiteral("{\"n\": 2.5, \"s\": \"new \\\"one\\\"\"}"));
}

TEST_F(JSONViewTest, TheQueryTabRunsOverTheDocumentAndKeepsItsExpression)
{
    session().replaceCommittedText(QStringLiteral("{\"list\": [1, 2]}"));
    view->sidebar()->selectTab(JSONSidebarTab::query);
    JSONQueryTabView *query = view->sidebar()->queryTab();
    ASSERT_TRUE(query);
    EXPECT_FALSE(view->sidebar()->treeTab());
    query->model()->setActiveQuery(QStringLiteral("$.list[*]"));
    EXPECT_TRUE(query->runButton()->isEnabled());
    query->runButton()->click();
    ASSERT_TRUE(waitUntil([query] { return !query->model()->result().isEmpty(); }, 20000));
    EXPECT_EQ(query->model()->result(), QStringLiteral("[\n  1,\n  2\n]"));

    // Back to the tree and again to the query tab: idle, empty result, the expression kept.
    view->sidebar()->selectTab(JSONSidebarTab::tree);
    view->sidebar()->selectTab(JSONSidebarTab::query);
    query = view->sidebar()->queryTab();
    EXPECT_TRUE(query->model()->result().isEmpty());
    EXPECT_EQ(query->model()->activeQuery(), QStringLiteral("$.list[*]"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("json.") + id + QStringLiteral(".sidebar.selectedTab")),
              QStringLiteral("Query"));
}

TEST_F(JSONViewTest, TheSidePanelSwitchesByItsPickerAndReportsFailuresInSharedViews)
{
    TabPicker *picker = view->sidebar()->tabPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->titles(), QStringList({QStringLiteral("Tree"), QStringLiteral("Query")}));
    const QList<QAbstractButton *> segments = picker->findChildren<QAbstractButton *>();
    ASSERT_EQ(segments.size(), 2);

    // A document the outline cannot read: the centred message, without a button while small.
    session().replaceCommittedText(QStringLiteral("{\"a\": "));
    JSONTreeTabView *tree = view->sidebar()->treeTab();
    ASSERT_TRUE(waitUntil(
        [tree] { return qobject_cast<CenteredMessageView *>(tree->overlayContent()) != nullptr; }));
    auto *message = qobject_cast<CenteredMessageView *>(tree->overlayContent());
    EXPECT_EQ(message->titleLabel()->text(), QStringLiteral("Invalid JSON"));
    EXPECT_EQ(message->iconKind(), QStringLiteral("none"));
    EXPECT_EQ(message->content(), nullptr);
    // A widget added to a shown layout is shown on the next turn.
    EXPECT_TRUE(waitUntil([message] { return message->isVisible(); }));

    segments[1]->click();
    JSONQueryTabView *query = view->sidebar()->queryTab();
    ASSERT_TRUE(query);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("json.") + id
                                              + QStringLiteral(".sidebar.selectedTab")),
              QStringLiteral("Query"));
    EXPECT_FALSE(query->errorBanner()->isVisible());
    query->model()->setActiveQuery(QStringLiteral("$.a"));
    query->runButton()->click();
    ASSERT_TRUE(waitUntil([query] { return query->errorBanner()->isVisible(); }, 20000));
    EXPECT_EQ(query->errorBanner()->type(), StatusBannerType::error);
    EXPECT_EQ(query->errorBanner()->messageLabel()->text(),
              query->model()->executionState().message);

    segments[0]->click();
    EXPECT_TRUE(view->sidebar()->treeTab());
    EXPECT_FALSE(view->sidebar()->queryTab());
}

TEST_F(JSONViewTest, HidingTheToolsPanelKeepsItsSettings)
{
    view->viewModel()->setSelectedSidebarTab(JSONSidebarTab::query);
    view->viewModel()->setShowToolsPanel(false);
    EXPECT_FALSE(view->sidebar());
    view->viewModel()->setShowToolsPanel(true);
    ASSERT_TRUE(view->sidebar());
    EXPECT_EQ(view->sidebar()->shownTab(), JSONSidebarTab::query);
}

TEST_F(JSONViewTest, FormattingRepairAndInspectorEditsAreEachOneUndoStep)
{
    using Format = JSONViewModel::FormatCommand;
    const struct
    {
        const char *name;
        QString before;
        std::function<void(JSONView &)> act;
        QString after;
    } cases[] = {
        {"pretty", QStringLiteral("{\"a\":[1,2]}"),
         [](JSONView &v) { v.viewModel()->format(Format::pretty); }, QString()},
        {"minify", QStringLiteral("{ \"a\" : [ 1 ] }"),
         [](JSONView &v) { v.viewModel()->format(Format::minify); }, QStringLiteral("{\"a\":[1]}")},
        {"smart", QStringLiteral("{\"a\":1}"),
         [](JSONView &v) { v.viewModel()->format(Format::smart); }, QString()},
        {"repair", QStringLiteral("{\"a\": 1"), [](JSONView &v) { v.viewModel()->repairJSON(); },
         QStringLiteral("{\"a\": 1}")},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        session().replaceCommittedText(row.before);
        ASSERT_EQ(editorText(), row.before);
        row.act(*view);
        const QString after = editorText();
        EXPECT_NE(after, row.before);
        if (!row.after.isEmpty()) {
            EXPECT_EQ(after, row.after);
        }
        QPlainTextEdit *text = view->editor()->codeEditor()->textView();
        ASSERT_TRUE(text->document()->isUndoAvailable());
        text->undo();
        EXPECT_EQ(editorText(), row.before) << "one undo takes the whole replacement back";
        text->redo();
        EXPECT_EQ(editorText(), after);
    }

    // A value saved from the inspector.
    session().replaceCommittedText(QStringLiteral("{\"s\": \"old\"}"));
    JSONTreeTabView *tree = view->sidebar()->treeTab();
    ASSERT_TRUE(waitUntil([tree] {
        return tree->table()->tableModel()->rowCount() == 2
            && tree->table()->tableModel()->presentation(1).value == QStringLiteral("\"old\"");
    }));
    tree->table()->setCurrentIndex(tree->table()->tableModel()->index(1));
    ASSERT_TRUE(waitUntil([tree] {
        return tree->inspector() != nullptr
            && tree->inspector()->model()->entry().path == QStringLiteral("$.s");
    }));
    tree->inspector()->stringEditor()->setPlainText(QStringLiteral("new"));
    tree->inspector()->saveButton()->click();
    EXPECT_EQ(editorText(), QStringLiteral("{\"s\": \"new\"}"));
    view->editor()->codeEditor()->textView()->undo();
    EXPECT_EQ(editorText(), QStringLiteral("{\"s\": \"old\"}"));
}

TEST_F(JSONViewTest, ALinkAsksBeforeItReplacesTypedText)
{
    session().replaceCommittedText(QStringLiteral("[1]"));
    // Typed a moment ago: the editor has not handed the text over yet.
    view->editor()->codeEditor()->bridge()->applyTextEdit({1, 1}, QStringLiteral("7"));
    NotificationCenter::defaultCenter().post(Notifications::jsonSetInput, QStringLiteral("[\"link\"]"));
    PromptDialog *prompt = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        prompt = view->findChild<PromptDialog *>();
        return prompt && prompt->isVisible();
    }));
    EXPECT_EQ(prompt->title(), QStringLiteral("Save Changes?"));
    EXPECT_EQ(editorText(), QStringLiteral("[7]"));
    QPushButton *discard = nullptr;
    for (QPushButton *button : prompt->buttons()) {
        if (button->text() == QStringLiteral("Discard Changes"))
            discard = button;
    }
    ASSERT_TRUE(discard);
    discard->click();
    EXPECT_EQ(editorText(), QStringLiteral("[\"link\"]"));
}

TEST_F(JSONViewTest, SavingOverAnOutsideChangeAsksAndOverwrites)
{
    const QString path = writeDocument("[1]");
    ASSERT_TRUE(view->viewModel()->loadFile(path));
    view->editor()->codeEditor()->bridge()->applyTextEdit({1, 1}, QStringLiteral("2"));
    ASSERT_TRUE(testing_support::writeFile(path, "[\"outside\"]"));
    NotificationCenter::defaultCenter().post(Notifications::jsonSaveFile);
    PromptDialog *prompt = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        prompt = view->findChild<PromptDialog *>();
        return prompt && prompt->isVisible();
    }));
    EXPECT_EQ(prompt->title(), QStringLiteral("File Modified Outside Brindlex"));
    QPushButton *overwrite = nullptr;
    for (QPushButton *button : prompt->buttons()) {
        if (button->text() == QStringLiteral("Overwrite"))
            overwrite = button;
    }
    ASSERT_TRUE(overwrite);
    overwrite->click();
    EXPECT_EQ(testing_support::readFile(path), QByteArray("[2]"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("doc.json"));
}

// Saving writes the editor's text; the editor keeps its caret, its place and its history.
TEST_F(JSONViewTest, SavingKeepsTheCaretAndTheUndoHistory)
{
    const auto records = [](qsizetype size) -> QByteArray {
        QByteArray text = "[\n";
        while (text.size() < size)
            text += "  {\"name\": \"" + QByteArray(60, 'n') + "\"},\n";
        return text + "  {}\n]\n";
    };
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {{"small", "[1, 2, 3]"},
                 {"held in a window", records(DocumentTextMirror::windowedTextLength)},
                 {"saved in the background", records(JSONViewModel::backgroundSaveLength)}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = writeDocument(row.text);
        ASSERT_TRUE(view->viewModel()->loadFile(path));
        ASSERT_TRUE(waitUntil([this] { return !view->viewModel()->isLoading(); }, 30000));
        CodeEditorTextView *text = view->editor()->codeEditor()->textView();
        text->setFocus();
        // Nothing to take back yet: an undo leaves the file's text as it is.
        QMetaObject::invokeMethod(text, "undo");
        EXPECT_EQ(editorText(), QString::fromUtf8(row.text));
        QTextCursor caret = text->textCursor();
        caret.setPosition(2);
        text->setTextCursor(caret);
        QTest::keyClicks(text, QStringLiteral("9"));
        const TextRange before = text->selectedRange();
        NotificationCenter::defaultCenter().post(Notifications::jsonSaveFile);
        QByteArray expected = row.text;
        expected.insert(2, '9');
        ASSERT_TRUE(waitUntil([&] { return testing_support::readFile(path) == expected; }, 30000));
        testing_support::spinEventLoop(50);
        EXPECT_EQ(text->selectedRange().location, before.location);
        EXPECT_FALSE(session().isDirty());
        QMetaObject::invokeMethod(text, "undo");
        EXPECT_EQ(editorText(), QString::fromUtf8(row.text));
        EXPECT_TRUE(waitUntil([this] { return session().isDirty(); })) << "the text no longer matches its file";
    }
}

TEST(JSONTableViewTest, TheChevronFlipsANodeWithoutMovingTheSelection)
{
    JSONTableView table;
    table.resize(400, 300);
    table.show();
    const auto parsed = JSONTreeSourceParser::parse(QStringLiteral("[[1, 2], 3]"));
    table.tableModel()->update(parsed.value(), 1, {}, QString(), JSONTheme{});
    ASSERT_EQ(table.tableModel()->rowCount(), 5);
    table.setCurrentIndex(table.tableModel()->index(4));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.disclosureRect(1).center());
    EXPECT_EQ(table.tableModel()->rowCount(), 3);
    EXPECT_EQ(table.tableModel()->flattenedNode(table.currentIndex().row()).id, 4);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.disclosureRect(1).center());
    EXPECT_EQ(table.tableModel()->rowCount(), 5);
}

namespace {

// A paint device that keeps the texts drawn on it, with where each was drawn, and ignores the
// rest: what a row of the outline shows, read back from its own painting.
class TextRecordingEngine final : public QPaintEngine
{
public:
    struct Drawn
    {
        QString text;
        QPointF at;
    };
    std::vector<Drawn> texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawEllipse(const QRectF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        texts.push_back({item.text(), painter()->combinedTransform().map(p)});
    }
    Type type() const override { return QPaintEngine::User; }
};

class TextRecordingDevice final : public QPaintDevice
{
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}
    TextRecordingEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<TextRecordingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
};

// Each painted row's texts, left to right, by row.
std::vector<std::vector<TextRecordingEngine::Drawn>> paintedRows(JSONTableView &table)
{
    TextRecordingDevice device(table.viewport()->size());
    table.viewport()->render(&device);
    std::map<int, std::vector<TextRecordingEngine::Drawn>> rows;
    const int height = table.sizeHintForRow(0);
    for (const auto &drawn : device.engine.texts)
        rows[int(drawn.at.y()) / height].push_back(drawn);
    std::vector<std::vector<TextRecordingEngine::Drawn>> ordered;
    for (auto &[row, texts] : rows) {
        std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.at.x() < b.at.x(); });
        ordered.push_back(texts);
    }
    return ordered;
}

QStringList textsOf(const std::vector<TextRecordingEngine::Drawn> &row)
{
    QStringList texts;
    for (const auto &drawn : row)
        texts << drawn.text;
    return texts;
}

} // namespace

TEST(JSONTableViewTest, RowsShowKeysValuesAndTypesWholeWhenTheyFit)
{
    const QString longKey = QStringLiteral("a_key_long_enough_to_reach_well_past_the_type_column_of_its_row");
    const QString longValue = QString(300, u'v');
    const QString text = QStringLiteral(R"({"name": "brindlex", "n": -1.5e3, "ok": true, "none": null, )")
        + QStringLiteral(R"("list": [1, "x"], "empty": {}, ")") + longKey + QStringLiteral(R"(": 7, "long": ")")
        + longValue + QStringLiteral("\"}");
    JSONTableView table;
    table.resize(520, 400);
    table.show();
    const auto parsed = JSONTreeSourceParser::parse(text);
    ASSERT_TRUE(parsed);
    table.tableModel()->update(parsed.value(), 1, {}, QString(), JSONTheme{});
    ASSERT_EQ(table.tableModel()->rowCount(), 11);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    const auto rows = paintedRows(table);
    ASSERT_EQ(rows.size(), 11u);
    const QStringList expected[] = {
        {QStringLiteral("$"), QStringLiteral("object {8}")},
        {QStringLiteral("name"), QStringLiteral(": "), QStringLiteral("\"brindlex\""), QStringLiteral("string")},
        {QStringLiteral("n"), QStringLiteral(": "), QStringLiteral("-1.5e3"), QStringLiteral("number")},
        {QStringLiteral("ok"), QStringLiteral(": "), QStringLiteral("true"), QStringLiteral("boolean")},
        {QStringLiteral("none"), QStringLiteral(": "), QStringLiteral("null"), QStringLiteral("null")},
        {QStringLiteral("list"), QStringLiteral("array [2]")},
        {QStringLiteral("["), QStringLiteral("0"), QStringLiteral("]"), QStringLiteral("1"), QStringLiteral("number")},
        {QStringLiteral("["), QStringLiteral("1"), QStringLiteral("]"), QStringLiteral("\"x\""), QStringLiteral("string")},
        {QStringLiteral("empty"), QStringLiteral(": "), QStringLiteral("object {0}")},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(textsOf(rows[i]), expected[i]) << "row " << i;

    // A key too long for the row is drawn whole and pushes the type past its end.
    const auto &keyRow = rows[9];
    ASSERT_GE(keyRow.size(), 3u);
    EXPECT_EQ(keyRow[0].text, longKey);
    const QFontMetricsF metrics(table.rowFont());
    EXPECT_GE(keyRow.back().at.x(), keyRow[0].at.x() + metrics.horizontalAdvance(longKey));
    EXPECT_EQ(keyRow.back().text, QStringLiteral("number"));

    // A value too long for what is left is shortened in the middle, and stays before the type.
    const auto &valueRow = rows[10];
    ASSERT_EQ(valueRow.size(), 4u);
    EXPECT_EQ(valueRow[0].text, QStringLiteral("long"));
    EXPECT_TRUE(valueRow[2].text.contains(u'\u2026')) << valueRow[2].text.toStdString();
    EXPECT_TRUE(valueRow[2].text.startsWith(QStringLiteral("\"vvv")));
    EXPECT_TRUE(valueRow[2].text.endsWith(QStringLiteral("vvv\"")));
    EXPECT_LE(valueRow[2].at.x() + metrics.horizontalAdvance(valueRow[2].text), valueRow[3].at.x());
    EXPECT_EQ(valueRow[3].text, QStringLiteral("string"));
}

TEST_F(JSONViewTest, ALargeFileOpensBehindALoadingBannerWhileTheOldTextStaysEditable)
{
    ASSERT_TRUE(view->viewModel()->loadFile(writeDocument("[\"old\"]")));
    QByteArray big = "[\n";
    while (big.size() < JSONViewModel::backgroundReadSize * 2)
        big += "  {\"name\": \"" + QByteArray(80, 'n') + "\"},\n";
    big += "  {}\n]\n";
    const QString path = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/big.json");
    ASSERT_TRUE(testing_support::writeFile(path, big));

    view->setLoadingBannerDelay(0);
    NotificationCenter::defaultCenter().post(Notifications::jsonLoadFromFile, QUrl::fromLocalFile(path));
    ASSERT_TRUE(view->viewModel()->isLoading());
    EXPECT_TRUE(view->loadingBanner()->isVisible());
    EXPECT_EQ(view->loadingBanner()->messageLabel()->text(), QStringLiteral("Opening “big.json”…"));
    // The old document is still the editor's, and still takes typing.
    EXPECT_EQ(editorText(), QStringLiteral("[\"old\"]"));
    EXPECT_FALSE(view->editor()->codeEditor()->textView()->isReadOnly());

    ASSERT_TRUE(waitUntil([this] { return !view->viewModel()->isLoading(); }, 30000));
    EXPECT_FALSE(view->loadingBanner()->isVisible());
    EXPECT_EQ(editorText(), QString::fromUtf8(big));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("big.json"));
}

TEST_F(JSONViewTest, AReadThatEndsWithinAMomentShowsNoBanner)
{
    QByteArray big = "[\n";
    while (big.size() < JSONViewModel::backgroundReadSize * 2)
        big += "  {\"name\": \"" + QByteArray(80, 'n') + "\"},\n";
    big += "  {}\n]\n";
    const QString path = writeDocument(big);
    bool shown = false;
    QObject::connect(&session(), &JSONDocumentSession::documentVersionChanged, view.get(),
                     [&] { shown = shown || view->loadingBanner()->isVisible(); });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(view->viewModel()->loadFile(path));
    ASSERT_TRUE(view->viewModel()->isLoading());
    EXPECT_FALSE(view->loadingBanner()->isVisible());
    ASSERT_TRUE(waitUntil([this] { return !view->viewModel()->isLoading(); }, 30000));
    // Only a read that outlasted the delay (a busy machine) may have shown it.
    if (clock.elapsed() < JSONView::loadingBannerDelayMs) {
        EXPECT_FALSE(shown);
    }
    EXPECT_FALSE(view->loadingBanner()->isVisible());
    EXPECT_EQ(editorText(), QString::fromUtf8(big));
}

TEST_F(JSONViewTest, ALargeFileWithCarriageReturnsReachesTheEditorNormalisedAndClean)
{
    QByteArray big = "\xEF\xBB\xBF[\r\n";
    while (big.size() < JSONViewModel::backgroundReadSize * 5)
        big += "  {\"name\": \"" + QByteArray(80, 'n') + "\", \"p\": \"\xE2\x80\xA9\"},\r\n";
    big += "  {}\r]\r\n";
    const QString path = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/crlf.json");
    ASSERT_TRUE(testing_support::writeFile(path, big));
    // The loading banner is gone, and the editor at its final height, when the text comes in.
    std::optional<bool> bannerShownAtArrival;
    QObject::connect(&session(), &JSONDocumentSession::documentVersionChanged, view.get(),
                     [&] { bannerShownAtArrival = !view->loadingBanner()->isHidden(); });
    NotificationCenter::defaultCenter().post(Notifications::jsonLoadFromFile, QUrl::fromLocalFile(path));
    ASSERT_TRUE(view->viewModel()->isLoading());
    ASSERT_TRUE(waitUntil([this] { return !view->viewModel()->isLoading(); }, 30000));
    EXPECT_EQ(bannerShownAtArrival, false);
    const QString text = QString::fromUtf8(big.mid(3));
    EXPECT_EQ(session().committedText(), text);
    CodeEditorView *editor = view->editor()->codeEditor();
    EXPECT_EQ(editorText(), DocumentTextMirror::normalizedForDocument(text));
    // The document holds the text, or the window of it on screen.
    const TextRange window = editor->textView()->textMirror().window();
    EXPECT_EQ(DocumentTextMirror::documentText(editor->textView()->document()),
              editorText().mid(window.location, window.length));
    // What the editor shows of the file is no edit: the next file opens without a question.
    bool discarded = false;
    view->viewModel()->requestDiscardingChanges([&] { discarded = true; });
    EXPECT_TRUE(discarded);
    EXPECT_FALSE(session().isDirty());
}

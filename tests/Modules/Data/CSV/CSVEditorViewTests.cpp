// The CSV editor screen with real widgets under the offscreen platform: the grid's mouse,
// keyboard, editing and clipboard rules, rows and columns, find, saving and the questions.
#include "Components/FileState/PromptDialog.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TextInputSheet.h"
#include "Modules/Data/CSV/CSVCellDelegate.h"
#include "Modules/Data/CSV/CSVColumnMenuHeaderView.h"
#include "Modules/Data/CSV/CSVEditingTextField.h"
#include "Modules/Data/CSV/CSVEditorView.h"
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVGridView.h"
#include "Modules/Data/CSV/CSVRowMenuTableView.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class CSVEditorViewTest : public testing::Test
{
protected:
    QTemporaryDir files;
    std::unique_ptr<CSVEditorView> view;

    CSVEditorViewModel &model() { return *view->viewModel(); }
    CSVRowMenuTableView *table() { return view->grid()->tableView(); }

    void open(const QByteArray &text, const QString &name = QStringLiteral("data.csv"))
    {
        const QString path = files.filePath(name);
        writeFile(path, text);
        view = std::make_unique<CSVEditorView>(QUuid::createUuid().toString(QUuid::WithoutBraces));
        view->resize(900, 500);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return model().hasDocument() && !model().isLoading(); }));
        model().loadFile(path);
        ASSERT_TRUE(
            waitUntil([&] { return model().currentFilePath() == path && !model().isLoading(); }));
        QApplication::processEvents();
    }

    QPoint cellCenter(int row, int column)
    {
        const QModelIndex index = table()->model()->index(row, column + 1);
        return table()->visualRect(index).center();
    }

    void click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cellCenter(row, column));
    }

    void key(int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : table();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        Q_UNUSED(text);
        QApplication::processEvents();
    }

    // Waits for the question TITLE and clicks BUTTON.
    void answer(const QString &title, const QString &button)
    {
        PromptDialog *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            prompt = view->findChild<PromptDialog *>();
            return prompt && prompt->isVisible();
        }));
        EXPECT_EQ(prompt->title(), title);
        for (QPushButton *candidate : prompt->buttons())
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        FAIL() << "no button " << button.toStdString();
    }

    // Waits for the column sheet, checks its title and proposed text, and confirms NAME.
    void nameColumn(const QString &title, const QString &initial, const QString &name)
    {
        ASSERT_TRUE(
            waitUntil([&] { return view->columnSheet() && view->columnSheet()->isVisible(); }));
        TextInputSheet *sheet = view->columnSheet();
        EXPECT_EQ(sheet->findChildren<QLabel *>().front()->text(), title);
        EXPECT_EQ(sheet->field()->text(), initial);
        sheet->field()->setText(name);
        sheet->confirmButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !view->columnSheet(); }));
    }

    CSVEditingTextField *field()
    {
        for (auto *candidate : table()->findChildren<CSVEditingTextField *>())
            if (!candidate->property("closed").toBool())
                return candidate;
        return nullptr;
    }
};

TEST_F(CSVEditorViewTest, ClicksShiftClicksAndArrowsSelect)
{
    open("a,b,c\n1,2,3\n4,5,6\n7,8,9");
    click(0, 0);
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{0, 0}, {0, 0}}));
    click(2, 1, Qt::ShiftModifier);
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{0, 0}, {2, 1}}));
    EXPECT_EQ(table()->highlightedRange(), view->grid()->selection().selectedRange);
    table()->setFocus();
    key(Qt::Key_Escape);
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{0, 0}, {0, 0}}));
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{0, 0}, {1, 1}}));
    key(Qt::Key_Down);
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{1, 0}, {1, 0}}));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(view->grid()->selection().selectedCell, (CSVCellCoordinate {2, 0}));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{0, 0}, {2, 2}}));
}

TEST_F(CSVEditorViewTest, TypingEditsAndReturnCommitsEscapeCancels)
{
    open("a,b\nabc,2");
    click(0, 0);
    QTest::keyClicks(table(), QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return field() && field()->hasFocus(); }));
    EXPECT_EQ(field()->text(), QStringLiteral("x"));
    EXPECT_EQ(view->grid()->editingCell(), (CSVCellCoordinate {0, 0}));
    QTest::keyClicks(field(), QStringLiteral("yz"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !view->grid()->editingCell(); }));
    EXPECT_EQ(model().document().cell(0, 0), QStringLiteral("xyz"));
    EXPECT_TRUE(model().isDirty());
    EXPECT_EQ(view->viewTitle(), QStringLiteral("data.csv \u2022"));
    // Escape keeps the stored value.
    click(0, 1);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return field() && field()->hasFocus(); }));
    QTest::keyClicks(field(), QStringLiteral("999"));
    QTest::keyClick(field(), Qt::Key_Escape);
    spinEventLoop(50);
    EXPECT_EQ(model().document().cell(0, 1), QStringLiteral("2"));
    EXPECT_FALSE(view->grid()->editingCell());
    // Tab in a field commits and edits the next cell.
    click(0, 0);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return field() && field()->hasFocus(); }));
    field()->setText(QStringLiteral("first"));
    QTest::keyClick(field(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] {
        return view->grid()->editingCell() == CSVCellCoordinate {0, 1} && field()
            && field()->hasFocus();
    }));
    EXPECT_EQ(model().document().cell(0, 0), QStringLiteral("first"));
}

TEST_F(CSVEditorViewTest, TheCellUnderAnOpenFieldShowsOnlyTheFieldsText)
{
    open("a,b\nMMMMMMMM,2");
    click(0, 0);
    QTest::keyClicks(table(), QStringLiteral("i"));
    ASSERT_TRUE(waitUntil([&] { return field() && field()->hasFocus(); }));
    const auto *delegate = qobject_cast<CSVCellDelegate *>(table()->itemDelegate());
    ASSERT_TRUE(delegate);
    EXPECT_TRUE(delegate->isEditing(0, 0));
    QApplication::processEvents();
    // Right of the field's one character, where the old text ran, nothing is drawn.
    const QRect cell = table()->visualRect(table()->model()->index(0, 1));
    const QImage image = table()->viewport()->grab(cell).toImage();
    const QColor base = table()->palette().color(QPalette::Base);
    int inked = 0;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = image.width() / 3; x < image.width() - 4; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.lightness() - base.lightness()) > 60)
                ++inked;
        }
    }
    EXPECT_EQ(inked, 0) << "the old cell text shows through the field";
    QTest::keyClick(field(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !delegate->isEditing(0, 0); }));
}

TEST_F(CSVEditorViewTest, CopyPasteAndDelete)
{
    open("a,b,c\n1,2,3\n4,5,6");
    click(0, 0);
    click(1, 1, Qt::ShiftModifier);
    table()->setFocus();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t2\n4\t5"));
    // Spreadsheet text ends in a line break: it pastes as its one row and appends nothing.
    QApplication::clipboard()->setText(QStringLiteral("p\tq\n"));
    click(1, 0);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().document().rows.size(), 2);
    EXPECT_EQ(model().document().cell(1, 1), QStringLiteral("q"));
    EXPECT_EQ(view->grid()->selection().selectedRange, (CSVCellRange {{1, 0}, {1, 1}}));
    // Columns that do not fit are skipped, with a notice.
    QApplication::clipboard()->setText(QStringLiteral("x\ty\tz"));
    click(0, 2);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().document().cell(0, 2), QStringLiteral("x"));
    EXPECT_EQ(view->pasteNotice(), QStringLiteral("Some pasted columns were skipped."));
    // A block beyond the last row appends rows.
    QApplication::clipboard()->setText(QStringLiteral("r1\nr2\nr3"));
    click(1, 0);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().document().rows.size(), 4);
    EXPECT_EQ(model().document().cell(3, 0), QStringLiteral("r3"));
    EXPECT_EQ(model().document().rows.at(3).id, 3);
    // Delete empties the range.
    click(2, 0);
    click(3, 0, Qt::ShiftModifier);
    table()->setFocus();
    key(Qt::Key_Delete);
    EXPECT_EQ(model().document().cell(3, 0), QString());
}

TEST_F(CSVEditorViewTest, RowsFromMenusAndTheInsertButton)
{
    open("a,b\n1,2\n3,4");
    QMenu *menu = view->grid()->contextMenu(0);
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList {"Insert Row Above", "Insert Row Below", "Delete Row"}));
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(waitUntil([&] { return model().document().rows.size() == 3; }));
    EXPECT_EQ(model().document().rows.at(1).id, 2);
    EXPECT_EQ(view->grid()->contextMenu(3), nullptr); // the extra row has no menu
    delete menu;
    QMenu *deleteMenu = view->grid()->contextMenu(0);
    deleteMenu->actions().at(3)->trigger();
    ASSERT_TRUE(waitUntil([&] { return model().document().rows.size() == 2; }));
    delete deleteMenu;
    // The insert-row button in the extra row appends a row and edits its first cell.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(2, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return view->grid()->editingCell() == CSVCellCoordinate {2, 0}; }));
    EXPECT_EQ(model().document().rows.size(), 3);
}

TEST_F(CSVEditorViewTest, ColumnsThroughTheirSheets)
{
    open("a,b\n1,2");
    QMenu *menu = view->grid()->columnContextMenu(2);
    ASSERT_TRUE(menu);
    menu->actions().at(1)->trigger(); // Insert Column on the Right of b
    nameColumn(QStringLiteral("New Column"), QStringLiteral("Column 3"), QStringLiteral("  New "));
    EXPECT_EQ(model().document().headers, (QStringList {"a", "b", "New"}));
    EXPECT_FALSE(model().columnInsertionRequest());
    menu->actions().at(3)->trigger(); // Rename b
    nameColumn(QStringLiteral("Rename Column"), QStringLiteral("b"), QStringLiteral("Renamed"));
    EXPECT_EQ(model().document().headers, (QStringList {"a", "Renamed", "New"}));
    menu->actions().at(5)->trigger(); // Delete b
    EXPECT_EQ(model().document().headers, (QStringList {"a", "New"}));
    EXPECT_EQ(model().document().rows.at(0).cells.toList(), (QStringList {"1", ""}));
    delete menu;
    EXPECT_EQ(view->grid()->columnContextMenu(0), nullptr);
    // A blank name cannot be confirmed; Cancel drops the request and changes nothing.
    model().requestRenameColumn(0);
    ASSERT_TRUE(waitUntil([&] { return view->columnSheet() && view->columnSheet()->isVisible(); }));
    view->columnSheet()->field()->setText(QStringLiteral("   "));
    EXPECT_FALSE(view->columnSheet()->confirmButton()->isEnabled());
    view->columnSheet()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->columnSheet(); }));
    EXPECT_FALSE(model().columnRenameRequest());
    EXPECT_EQ(model().document().headers, (QStringList {"a", "New"}));
    // A new document takes a shown sheet away with its request.
    model().requestInsertColumn(99);
    ASSERT_TRUE(waitUntil([&] { return view->columnSheet() && view->columnSheet()->isVisible(); }));
    model().createNewDocument();
    EXPECT_FALSE(view->columnSheet());
    EXPECT_FALSE(model().columnInsertionRequest());
    model().loadFile(files.filePath("data.csv"));
    ASSERT_TRUE(
        waitUntil([&] { return !model().isLoading() && model().document().headers.size() == 2; }));
    QApplication::processEvents();
    // The header's add button asks for a column after the last one.
    const QRect plus = view->grid()->headerView()->plusRect();
    ASSERT_FALSE(plus.isEmpty());
    QTest::mouseClick(view->grid()->headerView()->viewport(), Qt::LeftButton, {}, plus.center());
    nameColumn(QStringLiteral("New Column"), QStringLiteral("Column 3"), QStringLiteral("New"));
    EXPECT_EQ(model().document().headers, (QStringList {"a", "b", "New"}));
    spinEventLoop(50);
    // Moving a data column reorders the document.
    view->grid()->headerView()->moveSection(2, 1);
    spinEventLoop(50);
    EXPECT_EQ(model().document().headers, (QStringList {"b", "a", "New"}));
}

TEST_F(CSVEditorViewTest, FindSelectsMatchesAndSteps)
{
    open("h1,h2,h3\nxAbx,no,AB\nb,ab,c");
    view->openFind();
    ASSERT_TRUE(waitUntil([&] { return view->findBar() && view->findBar()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return view->findBar()->searchField()->hasFocus(); }));
    view->findBar()->searchField()->setText(QStringLiteral("ab"));
    ASSERT_TRUE(waitUntil([&] { return view->findBar()->matches().size() == 3; }));
    EXPECT_EQ(view->findBar()->statusText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(view->grid()->selection().selectedCell, (CSVCellCoordinate {0, 0}));
    view->findPrevious();
    ASSERT_TRUE(
        waitUntil([&] { return view->findBar()->statusText() == QStringLiteral("3 of 3"); }));
    EXPECT_EQ(view->grid()->selection().selectedCell, (CSVCellCoordinate {1, 1}));
    // Choosing a cell clears the search; the bar stays.
    click(0, 1);
    EXPECT_TRUE(view->findBar()->query().isEmpty());
    EXPECT_EQ(view->findBar()->matchCount(), 0);
    // An edit makes a shown query search again.
    view->findBar()->setQuery(QStringLiteral("zz"));
    ASSERT_TRUE(
        waitUntil([&] { return view->findBar()->statusText() == QStringLiteral("No results"); }));
    model().editableDocument().rows.mutableAt(1).cells.set(2, QStringLiteral("zz"));
    model().documentDidChange();
    ASSERT_TRUE(
        waitUntil([&] { return view->findBar()->statusText() == QStringLiteral("1 of 1"); }));
    EXPECT_EQ(view->grid()->selection().selectedCell, (CSVCellCoordinate {1, 2}));
    // The toolbar's button closes a shown bar; opened again it starts empty.
    view->toggleFind();
    EXPECT_FALSE(view->findBar());
    view->findNext();
    ASSERT_TRUE(view->findBar());
    EXPECT_TRUE(view->findBar()->query().isEmpty());
    // Done clears and closes.
    view->findBar()->setQuery(QStringLiteral("b"));
    view->findBar()->doneButton()->click();
    EXPECT_FALSE(view->findBar());
}

TEST_F(CSVEditorViewTest, SavingAsksAboutOutsideChangesAndUnsavedWork)
{
    open("a,b\n1,2", QStringLiteral("s.csv"));
    click(0, 0);
    QTest::keyClicks(table(), QStringLiteral("9"));
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    // Opening another file with unsaved work asks; Cancel keeps everything.
    writeFile(files.filePath("other.csv"), "x\n1");
    view->loadFileAskingFirst(files.filePath("other.csv"));
    EXPECT_EQ(model().document().cell(0, 0), QStringLiteral("9")); // the edit was committed first
    answer(QStringLiteral("Save Changes?"), QStringLiteral("Cancel"));
    spinEventLoop(50);
    EXPECT_EQ(model().currentFilePath(), files.filePath("s.csv"));
    EXPECT_TRUE(model().isDirty());
    // Another program changes the file: the save asks; Cancel writes nothing and asks again
    // next time; Overwrite writes ours.
    QThread::msleep(20);
    writeFile(files.filePath("s.csv"), "changed\n");
    std::optional<bool> saved;
    view->saveFile([&](bool ok) { saved = ok; });
    answer(QStringLiteral("File Modified Outside Brindlex"), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    EXPECT_EQ(readFile(files.filePath("s.csv")), QByteArray("changed\n"));
    saved.reset();
    view->saveFile([&](bool ok) { saved = ok; });
    answer(QStringLiteral("File Modified Outside Brindlex"), QStringLiteral("Overwrite"));
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(readFile(files.filePath("s.csv")), QByteArray("a,b\n9,2"));
    EXPECT_FALSE(model().isDirty());
    EXPECT_EQ(view->viewTitle(), QStringLiteral("s.csv"));
    // Reload reads the file from disk and reports the save as not done.
    QThread::msleep(20);
    writeFile(files.filePath("s.csv"), "a,b\nfrom,disk");
    model().setDirty(true);
    saved.reset();
    view->saveFile([&](bool ok) { saved = ok; });
    answer(QStringLiteral("File Modified Outside Brindlex"), QStringLiteral("Reload"));
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    ASSERT_TRUE(waitUntil([&] {
        return !model().isLoading() && model().document().cell(0, 0) == QStringLiteral("from");
    }));
    EXPECT_FALSE(model().isDirty());
    // Save from the unsaved-changes question: the waiting action runs once the save is done.
    model().setDirty(true);
    view->loadFileAskingFirst(files.filePath("other.csv"));
    answer(QStringLiteral("Save Changes?"), QStringLiteral("Save"));
    ASSERT_TRUE(waitUntil([&] {
        return model().currentFilePath() == files.filePath("other.csv") && !model().isLoading();
    }));
    EXPECT_EQ(readFile(files.filePath("s.csv")), QByteArray("a,b\nfrom,disk"));
    // Save As of a new document goes through the panel.
    model().createNewDocument();
    view->chooseSavePath = [&](const QString &proposed) {
        EXPECT_EQ(proposed, QStringLiteral("Untitled.csv"));
        return files.filePath("new.csv");
    };
    saved.reset();
    view->saveFile([&](bool ok) { saved = ok; });
    EXPECT_TRUE(saved.value_or(false));
    EXPECT_EQ(model().currentFilePath(), files.filePath("new.csv"));
}

TEST_F(CSVEditorViewTest, ANewDocumentNobodyEditedIsReplacedWithoutTheQuestion)
{
    open("a,b\n1,2");
    writeFile(files.filePath("next.csv"), "x,y\n3,4");
    model().createNewDocument();
    EXPECT_TRUE(view->viewTitle().endsWith(QStringLiteral(" \u2022"))) << "the title keeps its mark";
    EXPECT_TRUE(model().hasNothingToLose());
    view->loadFileAskingFirst(files.filePath("next.csv"));
    ASSERT_TRUE(waitUntil([&] {
        return model().currentFilePath() == files.filePath("next.csv") && !model().isLoading();
    }));
    EXPECT_FALSE(view->findChild<PromptDialog *>() && view->findChild<PromptDialog *>()->isVisible());

    // Once a cell of the new document holds something, the question comes back.
    model().createNewDocument();
    click(0, 0);
    QTest::keyClicks(table(), QStringLiteral("k"));
    key(Qt::Key_Return);
    EXPECT_EQ(model().document().cell(0, 0), QStringLiteral("k"));
    EXPECT_FALSE(model().hasNothingToLose());
    view->loadFileAskingFirst(files.filePath("next.csv"));
    answer(QStringLiteral("Save Changes?"), QStringLiteral("Cancel"));
    EXPECT_EQ(model().document().cell(0, 0), QStringLiteral("k"));
}

TEST_F(CSVEditorViewTest, AFailedLoadShowsTheMessageInPlaceOfGridAndFind)
{
    open("a,b\n1,2");
    view->openFind();
    ASSERT_TRUE(view->findBar());
    writeFile(files.filePath("latin1.csv"), "caf\xe9,x\n");
    model().loadFile(files.filePath("latin1.csv"));
    ASSERT_TRUE(waitUntil([&] { return view->messageView() != nullptr; }));
    EXPECT_EQ(view->messageView()->titleLabel()->text(), QStringLiteral("Unable to Open CSV"));
    EXPECT_EQ(view->messageView()->iconKind(), QStringLiteral("system"));
    EXPECT_TRUE(view->messageView()->isVisible());
    EXPECT_FALSE(view->findBar());
    // The next good load takes the message away and the bar comes back empty.
    model().loadFile(files.filePath("data.csv"));
    ASSERT_TRUE(waitUntil([&] { return !view->messageView() && !model().isLoading(); }));
    ASSERT_TRUE(view->findBar());
    EXPECT_TRUE(view->findBar()->query().isEmpty());
    EXPECT_TRUE(view->grid()->isVisible());
}

TEST_F(CSVEditorViewTest, DelimiterMenuMarksTheDocumentDirty)
{
    open("a,b\n1,2");
    model().updateDelimiter(QLatin1Char(';'));
    EXPECT_TRUE(model().isDirty());
    EXPECT_EQ(model().document().delimiter, QLatin1Char(';'));
}

TEST_F(CSVEditorViewTest, GrabOfALoadedDocument)
{
    QByteArray text = "id,name,email,city,score,active\n";
    const char *cities[] = {"Berlin", "Tōkyō", "São Paulo", "Nairobi", "Montréal", "Oslo"};
    for (int i = 1; i <= 16; ++i)
        text += QByteArray::number(i) + ",User " + QByteArray::number(i) + ",user"
            + QByteArray::number(i) + "@example.com," + cities[i % 6] + ","
            + QByteArray::number(50 + (i * 37) % 50) + "." + QByteArray::number(i % 10) + ","
            + (i % 3 ? "true" : "false") + "\n";
    open(text, QStringLiteral("people.csv"));
    view->resize(1100, 560);
    click(2, 1);
    click(4, 3, Qt::ShiftModifier);
    spinEventLoop(50);
    const QString path = qEnvironmentVariable("BRINDLEX_CSV_GRID_PNG");
    const QImage image = view->grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (!path.isEmpty()) {
        EXPECT_TRUE(image.save(path));
    }
}

} // namespace

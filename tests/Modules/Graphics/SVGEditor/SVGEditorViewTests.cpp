// The SVG editor's screen under the offscreen platform: the toolbar and its menus, typing that
// reaches the preview, a clean-up that comes back into the editor, the zoom keys and find.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/FindBar/TextFindBar.h"
#include "Modules/Graphics/SVGEditor/SVGEditorView.h"
#include "Modules/Graphics/SVGEditor/SVGView.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

class SVGEditorScreen : public testing::Test
{
protected:
    SVGEditorScreen()
    {
        view.resize(1000, 640);
        view.show();
        testing_support::spinEventLoop(5);
    }

    void type(const QString &text)
    {
        CodeEditorTextView *editor = view.editor()->textView();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
    }

    SVGEditorView view {QStringLiteral("5C1D2E3F-0000-4000-8000-0000000000BB"), nullptr};
};

QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(SVGEditorScreen, OffersTheToolbarAndQuickActionsInOrder)
{
    QStringList names;
    for (QAction *action : view.toolbar()->actions()) {
        if (QWidget *widget = view.toolbar()->widgetForAction(action); widget && !widget->objectName().isEmpty())
            names.append(widget->objectName());
        else
            names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    EXPECT_EQ(names, QStringList({"svgNew", "svgOpen", "svgSave", "-", "svgFind", "-", "svgActualSize", "svgZoomOut",
                                  "svgZoomIn", "-", "svgQuickActions"}));
    EXPECT_EQ(entries(view.quickActionsMenu()),
              QStringList({"Format SVG", "Minify SVG", "-", "Remove Width/Height", "Set to CurrentColor",
                           "Clean Metadata", "-", "Copy as Data URI", "Export as PNG..."}));
    Q_EMIT view.openMenu()->aboutToShow();
    EXPECT_EQ(entries(view.openMenu()).constFirst(), QStringLiteral("Open File\u2026"));
}

TEST_F(SVGEditorScreen, TypingRedrawsThePreviewAndACleanUpComesBack)
{
    type(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 12\"></svg>"));
    ASSERT_TRUE(waitUntil([this] {
        view.preview()->flush();
        return !view.preview()->showsInvalid();
    }, 3000));
    EXPECT_EQ(view.preview()->drawingSize(), QSizeF(24, 12));

    view.quickActionsMenu()->actions().at(1)->trigger(); // Minify: nothing to take out
    for (QAction *action : view.quickActionsMenu()->actions())
        if (action->text() == QStringLiteral("Set to CurrentColor"))
            action->trigger();
    type(QStringLiteral("<svg"));
    view.preview()->flush();
    EXPECT_TRUE(view.preview()->showsInvalid());

    type(QStringLiteral("<svg fill=\"red\"/>"));
    for (QAction *action : view.quickActionsMenu()->actions())
        if (action->text() == QStringLiteral("Set to CurrentColor"))
            action->trigger();
    EXPECT_EQ(view.editor()->text(), QStringLiteral("<svg fill=\"currentColor\"/>"));
}

TEST_F(SVGEditorScreen, ZoomKeysStepTheScaleAndTheDrawingSharpensAfterwards)
{
    type(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"/>"));
    view.preview()->flush();
    ASSERT_FALSE(view.preview()->showsInvalid());
    const qreal plain = view.preview()->renderedResolution();
    view.editor()->textView()->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view.editor()->textView(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.viewModel()->zoom().scale, 1.25 * 1.25 * 1.25 * 1.25);
    EXPECT_TRUE(waitUntil([&] { return view.preview()->renderedResolution() > 2 * plain; }, 3000));
    QTest::keyClick(view.editor()->textView(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.viewModel()->zoom().scale, 1.0);
    QTest::keyClick(view.editor()->textView(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.viewModel()->zoom().scale, 0.8);
}

TEST_F(SVGEditorScreen, ADroppedSVGFileLoadsAndOtherFilesDoNothing)
{
    testing_support::TemporaryXdgFolders folders;
    const QString png = folders.root() + QStringLiteral("/picture.png");
    const QString svg = folders.root() + QStringLiteral("/Drawing.SVG");
    ASSERT_TRUE(testing_support::writeFile(png, "not a drawing"));
    ASSERT_TRUE(testing_support::writeFile(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>"));
    const auto drop = [this](const QStringList &paths) {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        view.openDroppedFiles(urls);
        testing_support::spinEventLoop(5);
    };
    const QString before = view.viewModel()->input();
    drop({png, svg});
    EXPECT_EQ(view.viewModel()->input(), before);
    drop({svg, png});
    ASSERT_TRUE(waitUntil([this] { return view.viewModel()->session()->currentFilePath().has_value(); }, 2000))
        << view.viewModel()->session()->lastFailureLine().toStdString();
    EXPECT_EQ(view.viewModel()->session()->currentFilePath(), std::optional<QString>(svg));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Drawing.SVG"));
}

TEST_F(SVGEditorScreen, TheFindButtonOpensAndClosesTheBar)
{
    QAction *find = view.toolbar()->findChild<QAction *>(QStringLiteral("svgFind"));
    ASSERT_NE(find, nullptr);
    find->trigger();
    ASSERT_NE(view.findBar(), nullptr);
    view.viewModel()->session()->selectFindMatch(TextRange {0, 1});
    ASSERT_TRUE(view.viewModel()->session()->findJumpRequest());
    find->trigger();
    EXPECT_EQ(view.findBar(), nullptr);
    EXPECT_FALSE(view.viewModel()->session()->currentFindHighlight());
}

} // namespace

namespace {

TEST(SVGPreviewPane, ShowsTheDrawingOfTheLatestTextWhateverFinishesFirst)
{
    SVGPreviewZoom zoom;
    SVGView pane(&zoom);
    pane.resize(400, 300);
    pane.show();
    const auto sized = [](int w, int h) {
        return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\"/>").arg(w).arg(h);
    };
    for (int i = 1; i <= 20; ++i) {
        pane.setSvgString(sized(i, i));
        testing_support::spinEventLoop(1);
    }
    ASSERT_TRUE(waitUntil([&] { return pane.drawingSize() == QSizeF(20, 20); }, 5000));
    testing_support::spinEventLoop(50);
    EXPECT_EQ(pane.drawingSize(), QSizeF(20, 20));
    pane.setSvgString(QStringLiteral("<svg"));
    EXPECT_TRUE(waitUntil([&] { return pane.showsInvalid(); }, 5000));
}

} // namespace

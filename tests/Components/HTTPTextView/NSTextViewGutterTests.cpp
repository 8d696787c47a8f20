#include "Components/HTTPTextView/NSTextViewGutter.h"
#include "TextViewTestSupport.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::spinEventLoop;

// A text view that lets the test make room for the gutter, as the HTTP view does.
class MarginTextView final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::setViewportMargins;
};

// A plain text view with the gutter in its left margin, as the HTTP view places it.
struct GutteredView
{
    explicit GutteredView(const QString &text)
    {
        view.setLineWrapMode(QPlainTextEdit::NoWrap);
        view.setPlainText(text);
        gutter = new NSTextViewGutter(&view);
        gutter->onThicknessChange = [this](qreal) { place(); };
        place();
        text_view_testing::show(&view, QSize(500, 300));
        place();
        paint();
    }
    void place()
    {
        const int width = int(std::ceil(gutter->ruleThickness()));
        view.setViewportMargins(width, 0, 0, 0);
        gutter->setGeometry(0, 0, width, view.height());
    }
    void paint()
    {
        gutter->repaint();
        spinEventLoop(10);
    }
    [[nodiscard]] qreal digitsWidth(int lineCount) const
    {
        return QFontMetricsF(gutter->font()).horizontalAdvance(QString::number(lineCount));
    }

    MarginTextView view;
    NSTextViewGutter *gutter = nullptr;
};

QString linesOf(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(u'\n');
}

TEST(NSTextViewGutter, ThicknessFollowsTheLineCountAndTheButtons)
{
    GutteredView empty {QString()};
    EXPECT_EQ(empty.gutter->ruleThickness(), NSTextViewGutter::startingThickness);
    EXPECT_TRUE(empty.gutter->lastDrawnNumbers().isEmpty());
    EXPECT_EQ(empty.gutter->cachedLineCount(), 0); // length 0 equals the cached 0: not counted

    GutteredView many {linesOf(5000)};
    EXPECT_EQ(many.gutter->cachedLineCount(), 5000);
    EXPECT_DOUBLE_EQ(many.gutter->ruleThickness(), many.digitsWidth(5000) + 16);
    const qreal right = many.gutter->lastDrawnNumbers().front().right;

    // The first button widens the gutter only at the next exact update, then the numbers move.
    many.gutter->addAccessory(1, QIcon(), [] {});
    EXPECT_DOUBLE_EQ(many.gutter->ruleThickness(), many.digitsWidth(5000) + 16);
    many.gutter->updateThicknessForAccessories();
    EXPECT_DOUBLE_EQ(many.gutter->ruleThickness(), many.digitsWidth(5000) + 16 + 20);
    many.paint();
    EXPECT_DOUBLE_EQ(many.gutter->lastDrawnNumbers().front().right, right);
    EXPECT_DOUBLE_EQ(many.gutter->lastDrawnNumbers().front().right,
                     many.gutter->ruleThickness() - 20 - NSTextViewGutter::padding);
}

TEST(NSTextViewGutter, NumbersFollowTheFirstVisibleLine)
{
    GutteredView guttered {linesOf(200)};
    guttered.view.verticalScrollBar()->setValue(9); // the tenth line at the top
    guttered.paint();
    const auto &drawn = guttered.gutter->lastDrawnNumbers();
    ASSERT_GE(drawn.size(), 3);
    EXPECT_EQ(drawn[0].number, 10);
    for (qsizetype i = 1; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].number, drawn[i - 1].number + 1);
        EXPECT_GT(drawn[i].y, drawn[i - 1].y);
    }
}

TEST(NSTextViewGutter, ShiftingMovesButtonsAtAndBelowALineWithTheirActions)
{
    struct Case
    {
        const char *name;
        int atLine;
        int offset;
        QList<int> before;
        QList<int> after; // where each button of BEFORE ends up, in order
    };
    const Case cases[] = {
        {"inserted", 5, 2, {4, 5, 7}, {4, 7, 9}},
        {"removed, never above line 1", 5, -10, {4, 8, 12}, {4, 1, 2}},
        {"removed one", 3, -1, {2, 4}, {2, 3}},
    };
    for (const Case &c : cases) {
        GutteredView guttered {linesOf(30)};
        QList<int> ran;
        for (const int line : c.before)
            guttered.gutter->addAccessory(line, QIcon(), [&ran, line] { ran.append(line); });
        guttered.gutter->shiftAccessories(c.atLine, c.offset);
        guttered.paint();
        for (qsizetype i = 0; i < c.before.size(); ++i) {
            QToolButton *button = guttered.gutter->accessories().value(c.after[i]);
            ASSERT_NE(button, nullptr) << c.name << " line " << c.after[i];
            ran.clear();
            button->click();
            EXPECT_EQ(ran, QList<int> {c.before[i]}) << c.name; // its own action
        }
        EXPECT_EQ(guttered.gutter->accessories().size(), c.before.size()) << c.name;
    }
}

TEST(NSTextViewGutter, ButtonsSitOnTheirVisibleLines)
{
    GutteredView guttered {linesOf(100)};
    int clicks = 0;
    guttered.gutter->addAccessory(2, QIcon(), [&] { ++clicks; });
    guttered.gutter->addAccessory(90, QIcon(), [&] { ++clicks; });
    guttered.gutter->updateThicknessForAccessories();
    guttered.paint();
    QToolButton *second = guttered.gutter->accessories().value(2);
    QToolButton *far = guttered.gutter->accessories().value(90);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(far->isVisible());
    EXPECT_EQ(second->size(), QSize(16, 16));
    EXPECT_EQ(second->x(), int(guttered.gutter->ruleThickness() - 20));
    const NSTextViewGutter::DrawnNumber line2 = guttered.gutter->lastDrawnNumbers().at(1);
    EXPECT_EQ(line2.number, 2);
    EXPECT_NEAR(second->geometry().center().y(),
                line2.y + guttered.view.fontMetrics().height() / 2.0, 2);

    // A repaint of one spot leaves the other visible buttons alone.
    guttered.gutter->repaint(QRect(0, 0, 4, 4));
    EXPECT_TRUE(second->isVisible());

    // Removing leaves no button and no action; a line without an action does nothing.
    guttered.gutter->removeAccessory(2);
    EXPECT_FALSE(guttered.gutter->accessories().contains(2));
    EXPECT_FALSE(guttered.gutter->hasAction(2));
    guttered.gutter->removeAllAccessories();
    EXPECT_TRUE(guttered.gutter->accessories().isEmpty());
    EXPECT_EQ(clicks, 0);
}

TEST(NSTextViewGutter, PaintingSettlesWithButtonsShown)
{
    // Showing the buttons must not schedule yet another paint of the gutter.
    GutteredView guttered {linesOf(20)};
    for (int line = 1; line <= 10; ++line)
        guttered.gutter->addAccessory(line, QIcon(), [] {});
    guttered.paint();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    guttered.gutter->installEventFilter(&counter);
    spinEventLoop(200);
    EXPECT_LE(counter.paints, 2);
}

} // namespace

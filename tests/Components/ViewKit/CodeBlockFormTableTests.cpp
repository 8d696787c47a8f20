// The code block's copy and layout, the form table's band and stripes, and the window hooks.
#include "Components/ViewKit/CodeBlock.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Components/ViewKit/WindowAccessor.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;

TEST(CodeBlockTest, CopyReplacesEverythingWithThePlainCode)
{
    for (const QString &code : {QStringLiteral("brew install nmap"), QString()}) {
        auto *old = new QMimeData;
        old->setHtml(QStringLiteral("<b>old</b>"));
        old->setData(QStringLiteral("application/x-other"), "bytes");
        QApplication::clipboard()->setMimeData(old);
        CodeBlock block(code);
        block.copyButton()->click();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->text(), code);
        EXPECT_FALSE(data->hasHtml());
        EXPECT_FALSE(data->hasFormat(QStringLiteral("application/x-other")));
    }
}

TEST(CodeBlockTest, ALongCommandWrapsBesideTheCopyButton)
{
    const QString command
        = QStringLiteral("sudo chown root:wheel /usr/local/bin/nmap && sudo chmod u+s "
                         "/usr/local/bin/nmap && echo done with the setup of the scanner");
    CodeBlock block(command);
    EXPECT_EQ(block.copyButton()->toolTip(), QStringLiteral("Copy to clipboard"));
    EXPECT_EQ(block.copyButton()->focusPolicy(), Qt::NoFocus);
    block.resize(300, block.heightForWidth(300) > 0 ? block.heightForWidth(300) : 200);
    block.show();
    QApplication::processEvents();
    QLabel *label = block.codeLabel();
    EXPECT_GT(label->height(), 2 * label->fontMetrics().height());
    EXPECT_EQ(label->geometry().top(), 6);
    EXPECT_EQ(block.copyButton()->geometry().top(), 6);
    EXPECT_GE(block.copyButton()->geometry().left() - label->geometry().right() - 1, 16);
    EXPECT_LE(block.copyButton()->geometry().right(), 300 - 6);
}

QColor pixelAt(QWidget &widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point * widget.devicePixelRatioF());
}

TEST(FormSectionTableTest, BandAndStripesLieUnderTheRows)
{
    auto *plainRow = new FormSectionTableRow(false, new QLabel(QStringLiteral("Name")));
    auto *tintedRow = new FormSectionTableRow(true, new QLabel(QStringLiteral("Version")));
    FormSectionTable table(new QLabel(QStringLiteral("Bundle")), {plainRow, tintedRow});
    table.resize(300, table.sizeHint().height());
    table.show();
    QApplication::processEvents();
    ASSERT_TRUE(table.showsHeader());
    ASSERT_TRUE(table.headerBand());
    EXPECT_EQ(table.rows(), QList<FormSectionTableRow *>({plainRow, tintedRow}));

    // The band, a plain row and a tinted row differ where nothing is drawn on them.
    const QPoint inBand
        = table.headerBand()->mapTo(&table, QPoint(table.headerBand()->width() - 20, 3));
    const QPoint inPlain = plainRow->mapTo(&table, QPoint(plainRow->width() - 20, 3));
    const QPoint inTinted = tintedRow->mapTo(&table, QPoint(tintedRow->width() - 20, 3));
    const QColor band = pixelAt(table, inBand);
    const QColor plain = pixelAt(table, inPlain);
    const QColor tinted = pixelAt(table, inTinted);
    EXPECT_NE(band, plain);
    EXPECT_NE(tinted, plain);
    // The band's corner is clipped by the rounding: the very corner keeps the background.
    EXPECT_EQ(pixelAt(table, QPoint(1, 5)), plain);

    auto *onlyRow = new FormSectionTableRow(false, new QLabel(QStringLiteral("Row")));
    FormSectionTable headless({onlyRow});
    headless.show();
    QApplication::processEvents();
    EXPECT_FALSE(headless.showsHeader());
    EXPECT_EQ(headless.headerBand(), nullptr);
    EXPECT_LE(onlyRow->mapTo(&headless, QPoint(0, 0)).y(), 4 + 1);
}

TEST(WindowAccessorTest, ResolvesNothingOutsideAWindowAndTheWindowAfterAnUpdate)
{
    QList<QWidget *> resolved;
    auto *accessor = new WindowAccessor([&resolved](QWidget *window) { resolved.append(window); });
    EXPECT_TRUE(resolved.isEmpty()); // never from inside the creation
    ASSERT_TRUE(waitUntil([&] { return resolved.size() == 1; }));
    EXPECT_EQ(resolved[0], nullptr);

    QWidget window;
    accessor->setParent(&window);
    window.show();
    accessor->updateView();
    EXPECT_EQ(resolved.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return resolved.size() == 2; }));
    EXPECT_EQ(resolved[1], &window);
}

TEST(FrameListeningViewTest, ReportsItsScreenFrameOnlyWhileInAWindow)
{
    QWidget window;
    window.resize(300, 200);
    auto *view = new FrameListeningView(&window);
    std::optional<QRect> last;
    int reports = 0;
    view->onFrameChange = [&](const QRect &frame) {
        last = frame;
        ++reports;
    };
    view->setGeometry(20, 30, 100, 50);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return last.has_value(); }));
    EXPECT_EQ(last->size(), QSize(100, 50));
    view->move(40, 30);
    EXPECT_EQ(*last, QRect(view->mapToGlobal(QPoint(0, 0)), QSize(100, 50)));

    view->setParent(nullptr);
    const int before = reports;
    view->resize(120, 60);
    spinEventLoop(20);
    EXPECT_EQ(reports, before);

    view->setParent(&window);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return reports > before; }));
    EXPECT_EQ(last->size(), QSize(120, 60));
    delete view;
}

} // namespace

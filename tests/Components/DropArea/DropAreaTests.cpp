#include "Components/DropArea/DropAreaView.h"
#include "Components/DropArea/FileDropAreaView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using testing_support::waitUntil;

QMimeData *files(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// Drags MIME over VIEW and drops it, as the file manager would; answers whether it was taken.
bool dragAndDrop(QWidget *view, QMimeData *mime, bool *acceptedEnter = nullptr)
{
    const QPoint centre = view->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    if (acceptedEnter)
        *acceptedEnter = enter.isAccepted();
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

TEST(DropAreaView, ShowsSymbolTitleOrAndTheButton)
{
    int clicks = 0;
    DropAreaView area(u"folder"_qs, u"Drop a project folder here"_qs, std::nullopt, u"Choose Folder"_qs,
                      [&] { ++clicks; });
    area.resize(400, 300);
    ASSERT_EQ(area.labels().size(), 3) << "symbol, title and \"or\"";
    EXPECT_FALSE(area.labels()[0]->pixmap().isNull());
    EXPECT_EQ(area.labels()[1]->text(), u"Drop a project folder here"_qs);
    EXPECT_EQ(area.labels()[2]->text(), u"or"_qs);
    EXPECT_EQ(area.actionButton()->text(), u"Choose Folder"_qs);
    area.actionButton()->click();
    EXPECT_EQ(clicks, 1);

    DropAreaView detailed(u"doc.on.doc"_qs, u"Drop a file here"_qs, u"Any kind"_qs, u"Browse File"_qs, [] {});
    EXPECT_EQ(detailed.labels().size(), 4);
    EXPECT_EQ(detailed.labels()[2]->text(), u"Any kind"_qs);
}

TEST(DropAreaView, HighlightsWhileTargeted)
{
    DropAreaView area(u"doc.on.doc"_qs, u"Drop a file here"_qs, std::nullopt, u"Browse File"_qs, [] {});
    EXPECT_EQ(area.backgroundColor().alpha(), 0);
    EXPECT_LT(area.borderColor().alphaF(), 0.6);
    area.setTargeted(true);
    EXPECT_NEAR(area.backgroundColor().alphaF(), 0.1, 0.01);
    EXPECT_EQ(area.borderColor(), area.palette().color(QPalette::Highlight));
    area.setTargeted(false);
    EXPECT_EQ(area.backgroundColor().alpha(), 0);
    area.setDisabled(true);
    EXPECT_TRUE(area.isActionDisabled());
}

TEST(FileDropAreaView, TakesTheFirstDroppedFileAndTellsTheTool)
{
    FileDropAreaView view;
    view.resize(400, 300);
    view.show();
    std::optional<QString> seenInCallback;
    QStringList chosen;
    view.setOnFileSelected([&](const QString &path) {
        seenInCallback = view.selectedFile();
        chosen.append(path);
    });
    std::unique_ptr<QMimeData> mime(files({u"/tmp/first.bin"_qs, u"/tmp/second.bin"_qs}));
    EXPECT_TRUE(dragAndDrop(&view, mime.get()));
    ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList{u"/tmp/first.bin"_qs});
    EXPECT_EQ(seenInCallback, u"/tmp/first.bin"_qs) << "the path is set before the callback runs";
    EXPECT_EQ(view.fileNameLabel()->text(), u"first.bin"_qs);
    EXPECT_FALSE(view.isDragging());

    std::unique_ptr<QMimeData> another(files({u"/tmp/replacement.txt"_qs}));
    EXPECT_TRUE(dragAndDrop(&view, another.get()));
    ASSERT_TRUE(waitUntil([&] { return chosen.size() == 2; }));
    EXPECT_EQ(view.selectedFile(), u"/tmp/replacement.txt"_qs);
}

TEST(FileDropAreaView, RefusesADragWithoutFiles)
{
    FileDropAreaView view;
    int calls = 0;
    view.setOnFileSelected([&](const QString &) { ++calls; });
    QMimeData text;
    text.setText(u"just some text"_qs);
    bool accepted = true;
    EXPECT_FALSE(dragAndDrop(&view, &text, &accepted));
    EXPECT_FALSE(accepted);
    QMimeData remote;
    remote.setUrls({QUrl(u"https://example.com/file.txt"_qs)});
    EXPECT_FALSE(dragAndDrop(&view, &remote, &accepted));
    testing_support::spinEventLoop(10);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(view.selectedFile());
}

TEST(FileDropAreaView, HighlightsWhileAFileIsOverIt)
{
    FileDropAreaView view;
    std::unique_ptr<QMimeData> mime(files({u"/tmp/over.txt"_qs}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.isDragging());
    EXPECT_TRUE(view.dropArea()->isTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.isDragging());
    EXPECT_FALSE(view.dropArea()->isTargeted());
}

TEST(FileDropAreaView, DisabledButtonsStillLetDropsIn)
{
    FileDropAreaView view;
    view.setDisabled(true);
    EXPECT_TRUE(view.dropArea()->isActionDisabled());
    EXPECT_FALSE(view.changeButton()->isEnabled());
    std::unique_ptr<QMimeData> mime(files({u"/tmp/while-disabled"_qs}));
    EXPECT_TRUE(dragAndDrop(&view, mime.get()));
    ASSERT_TRUE(waitUntil([&] { return view.selectedFile().has_value(); }));
}

TEST(FileDropAreaView, BrowseTakesTheChosenFileAndCancelKeepsTheOld)
{
    const auto original = FileDropAreaView::chooseFile;
    std::optional<QString> answer = u"/home/user/picked.dat"_qs;
    FileDropAreaView::chooseFile = [&](QWidget *) { return answer; };
    FileDropAreaView view;
    int calls = 0;
    view.setOnFileSelected([&](const QString &) { ++calls; });
    view.dropArea()->actionButton()->click();
    EXPECT_EQ(view.selectedFile(), u"/home/user/picked.dat"_qs);
    EXPECT_EQ(calls, 1);
    answer.reset();
    view.changeButton()->click();
    EXPECT_EQ(view.selectedFile(), u"/home/user/picked.dat"_qs);
    EXPECT_EQ(calls, 1);
    view.setSelectedFile(std::nullopt);
    EXPECT_TRUE(view.dropArea()->isVisibleTo(&view));
    FileDropAreaView::chooseFile = original;
}

TEST(FileDropAreaView, ALongNameIsShortenedInTheMiddle)
{
    FileDropAreaView view;
    view.resize(200, 300);
    const QString name = QString(300, u'n') + u".txt"_qs;
    view.setSelectedFile(u"/tmp/"_qs + name);
    const QString shown = view.fileNameLabel()->text();
    EXPECT_LT(shown.size(), name.size());
    EXPECT_TRUE(shown.endsWith(u".txt"_qs));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

} // namespace

#include "Components/FileState/DropAreaView.h"
#include "Components/FileState/FileDropAreaView.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;

std::unique_ptr<QMimeData> uriList(const QList<QUrl> &urls)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

std::unique_ptr<QMimeData> plainText(const QString &text)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    return mime;
}

// Delivers a drag entering the view; true when the view accepted it.
bool dragEnter(QWidget *view, const QMimeData *mime)
{
    QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
}

bool drop(QWidget *view, const QMimeData *mime)
{
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
    return event.isAccepted();
}

class FileDropAreaViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.resize(400, 300);
        m_view.show();
        QObject::connect(&m_view, &FileDropAreaView::fileSelected, [this](const QString &path) {
            // The path is already kept when the callback runs.
            m_seenWhenCalled.push_back(m_view.selectedFileName().value_or(QString()));
            m_selected.push_back(path);
        });
    }

    FileDropAreaView m_view;
    std::vector<QString> m_selected;
    std::vector<QString> m_seenWhenCalled;
};

TEST_F(FileDropAreaViewTest, TakesADroppedFileAndShowsItsName)
{
    const auto mime = uriList({QUrl::fromLocalFile(QStringLiteral("/tmp/some folder/report.pdf"))});
    ASSERT_TRUE(dragEnter(&m_view, mime.get()));
    EXPECT_TRUE(m_view.isDragging());
    EXPECT_TRUE(m_view.dropArea()->isTargeted());

    EXPECT_TRUE(drop(&m_view, mime.get()));
    EXPECT_FALSE(m_view.isDragging());
    EXPECT_TRUE(m_selected.empty()) << "taken on a later turn";
    ASSERT_TRUE(waitUntil([&] { return m_selected.size() == 1; }));
    EXPECT_EQ(m_selected[0], QStringLiteral("/tmp/some folder/report.pdf"));
    EXPECT_EQ(m_seenWhenCalled[0], m_selected[0]);
    EXPECT_EQ(m_view.selectedFileName(), QStringLiteral("/tmp/some folder/report.pdf"));
    EXPECT_FALSE(m_view.dropArea()->isVisible());
    EXPECT_TRUE(m_view.fileNameLabel()->isVisible());
    EXPECT_EQ(m_view.fileNameLabel()->text(), QStringLiteral("report.pdf"));
    EXPECT_EQ(m_view.changeButton()->text(), QStringLiteral("Change File"));

    // A drop while a file is shown replaces it.
    const auto second = uriList({QUrl::fromLocalFile(QStringLiteral("/tmp/other.bin"))});
    ASSERT_TRUE(dragEnter(&m_view, second.get()));
    EXPECT_TRUE(drop(&m_view, second.get()));
    ASSERT_TRUE(waitUntil([&] { return m_selected.size() == 2; }));
    EXPECT_EQ(m_view.selectedFileName(), QStringLiteral("/tmp/other.bin"));

    // The tool clears its file: the drop target is back.
    m_view.setSelectedFileName(std::nullopt);
    EXPECT_TRUE(m_view.dropArea()->isVisible());
}

TEST_F(FileDropAreaViewTest, TakesTheUriListAFileManagerSends)
{
    // Percent-encoded, one address a line, CRLF or LF, perhaps after comment lines.
    const QByteArray lists[] = {
        "file:///tmp/My%20Notes/caf%C3%A9.txt\r\nfile:///tmp/second.txt\r\n",
        "file:///tmp/My%20Notes/caf%C3%A9.txt\n",
        "# dragged from the file manager\r\n\r\nfile:///tmp/My%20Notes/caf%C3%A9.txt\r\n",
    };
    for (const QByteArray &list : lists) {
        SCOPED_TRACE(list.toStdString());
        m_selected.clear();
        auto mime = std::make_unique<QMimeData>();
        mime->setData(QStringLiteral("text/uri-list"), list);
        ASSERT_TRUE(dragEnter(&m_view, mime.get()));
        EXPECT_TRUE(drop(&m_view, mime.get()));
        ASSERT_TRUE(waitUntil([&] { return m_selected.size() == 1; }));
        EXPECT_EQ(m_selected[0], QStringLiteral("/tmp/My Notes/caf\u00e9.txt"));
        EXPECT_EQ(m_view.fileNameLabel()->text(), QStringLiteral("caf\u00e9.txt"));
    }
    // A list whose first address is no file is refused, even with a file after it.
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("text/uri-list"),
                  "https://example.com/a.txt\r\nfile:///tmp/b.txt\r\n");
    EXPECT_FALSE(dragEnter(&m_view, mime.get()));
}

TEST_F(FileDropAreaViewTest, OfSeveralFilesTakesTheFirst)
{
    const auto mime = uriList({QUrl::fromLocalFile(QStringLiteral("/tmp/first.txt")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/second.txt"))});
    ASSERT_TRUE(dragEnter(&m_view, mime.get()));
    EXPECT_TRUE(drop(&m_view, mime.get()));
    ASSERT_TRUE(waitUntil([&] { return !m_selected.empty(); }));
    spinEventLoop(20);
    EXPECT_EQ(m_selected, std::vector<QString> {QStringLiteral("/tmp/first.txt")});
}

struct RefusedDrop
{
    const char *name;
    std::unique_ptr<QMimeData> (*make)();
};

TEST_F(FileDropAreaViewTest, RefusesWhatIsNotAFile)
{
    const RefusedDrop cases[] = {
        {"plain text", [] { return plainText(QStringLiteral("/tmp/looks-like-a-path.txt")); }},
        {"web address",
         [] { return uriList({QUrl(QStringLiteral("https://example.com/a.txt"))}); }},
        {"no items", [] { return uriList({}); }},
    };
    for (const auto &refused : cases) {
        SCOPED_TRACE(refused.name);
        const auto mime = refused.make();
        EXPECT_FALSE(dragEnter(&m_view, mime.get()));
        EXPECT_FALSE(m_view.isDragging());
        EXPECT_FALSE(drop(&m_view, mime.get()));
    }
    spinEventLoop(20);
    EXPECT_TRUE(m_selected.empty());
    EXPECT_FALSE(m_view.selectedFileName().has_value());
}

TEST_F(FileDropAreaViewTest, DisabledButtonsStillTakeADrop)
{
    m_view.setActionDisabled(true);
    EXPECT_FALSE(m_view.dropArea()->actionButton()->isEnabled());
    const auto mime = uriList({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    ASSERT_TRUE(dragEnter(&m_view, mime.get()));
    EXPECT_TRUE(drop(&m_view, mime.get()));
    ASSERT_TRUE(waitUntil([&] { return m_selected.size() == 1; }));
    EXPECT_FALSE(m_view.changeButton()->isEnabled());
}

TEST_F(FileDropAreaViewTest, TheFileChoiceKeepsTheFileOnlyWhenOneIsChosen)
{
    std::optional<QString> answer;
    m_view.setFileChooser([&](QWidget *) { return answer; });
    m_view.dropArea()->actionButton()->click();
    EXPECT_TRUE(m_selected.empty()) << "a cancelled dialog changes nothing";
    EXPECT_FALSE(m_view.selectedFileName().has_value());

    answer = QStringLiteral("/tmp/picked.dat");
    m_view.dropArea()->actionButton()->click();
    ASSERT_EQ(m_selected.size(), 1U);
    EXPECT_EQ(m_view.selectedFileName(), QStringLiteral("/tmp/picked.dat"));

    answer.reset();
    m_view.changeButton()->click();
    EXPECT_EQ(m_view.selectedFileName(), QStringLiteral("/tmp/picked.dat"));
    EXPECT_EQ(m_selected.size(), 1U);
}

TEST_F(FileDropAreaViewTest, ALongNameTakesTwoLinesShortenedInTheMiddle)
{
    const QString name = QStringLiteral("a-very-long-file-name-") + QString(200, QLatin1Char('x'))
        + QStringLiteral("-that-ends-here.tar.gz");
    m_view.setSelectedFileName(QStringLiteral("/tmp/") + name);
    const QString shown = m_view.fileNameLabel()->text();
    EXPECT_LE(shown.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-very-long")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ends-here.tar.gz")));
}

TEST(DropAreaView, DrawsItsHighlightWhileTargeted)
{
    DropAreaView view(QStringLiteral("doc.on.doc"), QStringLiteral("Drop a file here"),
                      std::nullopt, QStringLiteral("Browse File"));
    const QColor accent = view.palette().color(QPalette::Highlight);
    EXPECT_EQ(view.fillColor().alpha(), 0);
    EXPECT_LT(view.borderColor().alphaF(), 0.5f);

    view.setTargeted(true);
    EXPECT_EQ(view.fillColor().rgb(), accent.rgb());
    EXPECT_NEAR(view.fillColor().alphaF(), 0.1, 0.01);
    EXPECT_EQ(view.borderColor(), accent);

    view.setTargeted(false);
    EXPECT_EQ(view.fillColor().alpha(), 0);
    // It paints in both states without trouble.
    view.resize(300, 240);
    EXPECT_FALSE(view.grab().isNull());
}

TEST(DropAreaView, ShowsDetailOnlyWhenGivenAndRunsItsAction)
{
    DropAreaView plain(QStringLiteral("folder"), QStringLiteral("Drop a project folder here"),
                       std::nullopt, QStringLiteral("Choose Folder"));
    EXPECT_EQ(plain.findChildren<QLabel *>().size(), 3) << "symbol, title and \"or\"";
    EXPECT_EQ(plain.findChild<QLabel *>(QStringLiteral("dropAreaDetail")), nullptr);
    EXPECT_EQ(plain.findChild<QLabel *>(QStringLiteral("dropAreaOr"))->text(),
              QStringLiteral("or"));
    EXPECT_FALSE(plain.findChild<QLabel *>(QStringLiteral("dropAreaIcon"))->pixmap().isNull());

    DropAreaView detailed(QStringLiteral("doc"), QStringLiteral("Title"),
                          QStringLiteral("Any size"), QStringLiteral("Browse"));
    ASSERT_NE(detailed.findChild<QLabel *>(QStringLiteral("dropAreaDetail")), nullptr);
    EXPECT_EQ(detailed.findChild<QLabel *>(QStringLiteral("dropAreaDetail"))->text(),
              QStringLiteral("Any size"));

    int triggered = 0;
    QObject::connect(&detailed, &DropAreaView::actionTriggered, [&] { ++triggered; });
    detailed.actionButton()->click();
    EXPECT_EQ(triggered, 1);
    detailed.setActionDisabled(true);
    detailed.actionButton()->click();
    EXPECT_EQ(triggered, 1);
}

} // namespace

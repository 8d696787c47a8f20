// The SVG editor's own part of the document road: the demonstration document, the draft that is
// never marked modified, the clean-ups as edits, the data URI, the PNG export, find positions and
// the preview's zoom.
#include "Modules/Graphics/SVGEditor/SVGEditorViewModel.h"

#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

const QString kWindow = QStringLiteral("0E5F1A2B-0000-4000-8000-0000000000A1");
const QString kOther = QStringLiteral("0E5F1A2B-0000-4000-8000-0000000000B2");

class SVGEditorModel : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults {folders.configHome() + QStringLiteral("/defaults.json")};
    FakeDocumentHost host;

    std::unique_ptr<SVGEditorViewModel> make(const QString &window = kWindow)
    {
        auto model = std::make_unique<SVGEditorViewModel>(window, &host, defaults);
        model->appear();
        return model;
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folders.root() + u'/' + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
};

TEST_F(SVGEditorModel, TheDemonstrationShowsOnceAsAnUnmodifiedDraft)
{
    const auto first = make();
    QFile demo(QString::fromLatin1(SVGEditorViewModel::demoResource()));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    EXPECT_EQ(first->input(), QString::fromUtf8(demo.readAll()));
    EXPECT_EQ(first->viewTitle(), QStringLiteral("SVG Editor (Untitled Draft)"));
    EXPECT_FALSE(first->session()->isDirty());
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("svg.didLoadDemo"), false));
    EXPECT_TRUE(make(kOther)->input().isEmpty());
}

TEST_F(SVGEditorModel, AWindowWithTextLeavesTheDemonstrationForLater)
{
    defaults.setString(QStringLiteral("svg.") + kWindow + QStringLiteral(".input"), QStringLiteral("<svg/>"));
    EXPECT_EQ(make()->input(), QStringLiteral("<svg/>"));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("svg.didLoadDemo"), false));
}

TEST_F(SVGEditorModel, ADraftIsNeverModifiedAndIsReplacedWithoutAQuestion)
{
    const auto model = make();
    model->editorTextChanged(QStringLiteral("<svg>mine</svg>"));
    model->minifySVG();
    EXPECT_FALSE(model->session()->isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("SVG Editor (Untitled Draft)"));
    model->session()->startNewDocument();
    EXPECT_FALSE(model->session()->unsavedChanges()->isPresented());
    EXPECT_TRUE(model->input().isEmpty());
}

TEST_F(SVGEditorModel, ACleanUpIsAnEditOfTheBoundFile)
{
    const auto model = make();
    const QString path = file(QStringLiteral("logo.svg"), "<svg width=\"4\" height=\"4\"/>");
    ASSERT_TRUE(model->session()->loadFile(path));
    EXPECT_EQ(model->viewTitle(), QStringLiteral("logo.svg"));
    const int revision = model->session()->inputRevision();

    model->setToCurrentColor(); // nothing to change: not an edit
    EXPECT_EQ(model->session()->inputRevision(), revision);
    EXPECT_FALSE(model->session()->isDirty());

    model->makeResponsive();
    EXPECT_EQ(model->input(), QStringLiteral("<svg/>"));
    EXPECT_EQ(model->session()->inputRevision(), revision + 1);
    EXPECT_TRUE(model->session()->isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("logo.svg \u2022"));
    EXPECT_TRUE(model->session()->lastReplacementIsEdit());

    model->session()->startNewDocument();
    EXPECT_TRUE(model->session()->unsavedChanges()->isPresented());
}

TEST_F(SVGEditorModel, FormatOfMalformedTextChangesNothing)
{
    const auto model = make();
    model->editorTextChanged(QStringLiteral("<svg><g></svg>"));
    const int revision = model->session()->inputRevision();
    model->formatSVG();
    EXPECT_EQ(model->input(), QStringLiteral("<svg><g></svg>"));
    EXPECT_EQ(model->session()->inputRevision(), revision);
}

TEST_F(SVGEditorModel, CopiesTheTrimmedTextAsADataURI)
{
    const auto model = make();
    model->editorTextChanged(QStringLiteral(" <svg/>\n"));
    model->copyDataURI();
    model->editorTextChanged(QString());
    model->copyDataURI();
    EXPECT_EQ(host.clipboard, QStringList({QStringLiteral("data:image/svg+xml;base64,PHN2Zy8+"),
                                           QStringLiteral("data:image/svg+xml;base64,")}));
}

TEST_F(SVGEditorModel, ThePNGExportReplacesTheFileWholeOrKeepsTheOldOne)
{
    const auto model = make();
    const QString target = file(QStringLiteral("icon.png"), "old picture");
    model->editorTextChanged(QStringLiteral("not an svg"));
    EXPECT_FALSE(model->canExportPNG());
    EXPECT_FALSE(model->exportPNG(target));
    EXPECT_EQ(readFile(target), QByteArray("old picture"));

    model->editorTextChanged(
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" height=\"2\"/>"));
    // A full disk: the write fails and the old file stays.
    AtomicFile::Testing::setWriteCall([](int, const void *, unsigned long) -> long {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_FALSE(model->exportPNG(target));
    AtomicFile::Testing::setWriteCall(nullptr);
    EXPECT_EQ(readFile(target), QByteArray("old picture"));

    ASSERT_TRUE(model->exportPNG(target));
    EXPECT_TRUE(readFile(target).startsWith("\x89PNG"));
}

TEST_F(SVGEditorModel, ALinkReplacesTheTextAndDropsTheFile)
{
    const auto model = make();
    const QString path = file(QStringLiteral("a.svg"), "<svg/>");
    ASSERT_TRUE(model->session()->loadFile(path));
    model->session()->receiveText(QStringLiteral("<svg><g/></svg>"));
    EXPECT_EQ(model->input(), QStringLiteral("<svg><g/></svg>"));
    EXPECT_FALSE(model->session()->currentFilePath());
    EXPECT_EQ(readFile(path), QByteArray("<svg/>"));
}

TEST(SVGFindPosition, CountsLinesOfEveryEndAndColumnsInUTF16Units)
{
    struct Case
    {
        QString text;
        qsizetype offset;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {QStringLiteral("a\nb\nc"), 4, {3, 1}},
        {QStringLiteral("a\r\nb\r\nc"), 6, {3, 1}},
        {QStringLiteral("\U0001F600x"), 2, {1, 3}},
        {QStringLiteral("ab\rcd\u2028ef\u0085g"), 7, {3, 2}},
        {QStringLiteral("abc"), 99, {1, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SVGEditorViewModel::offsetToLineColumn(c.text, c.offset), c.expected) << c.text.toStdString();
}

TEST(SVGPreviewZoomSteps, CommandsClampAndGesturesDoNot)
{
    SVGPreviewZoom zoom;
    zoom.scale = 9.0;
    zoom.zoomIn();
    EXPECT_DOUBLE_EQ(zoom.scale, 10.0);
    zoom.scale = 0.12;
    zoom.zoomOut();
    EXPECT_DOUBLE_EQ(zoom.scale, 0.1);
    zoom.offset = QSizeF(7, 3);
    zoom.zoomToActualSize();
    EXPECT_DOUBLE_EQ(zoom.scale, 1.0);
    EXPECT_EQ(zoom.offset, QSizeF(7, 3));

    // A pinch keeps the point under the pointer in place and has no limits.
    zoom = {};
    zoom.mouseLocation = QPointF(10, 20);
    zoom.magnify(12.0);
    EXPECT_DOUBLE_EQ(zoom.scale, 12.0);
    EXPECT_EQ(zoom.offset, QSizeF(10 - 12 * 10, 20 - 12 * 20));
    zoom.endMagnify();
    zoom.zoomIn();
    EXPECT_DOUBLE_EQ(zoom.scale, 10.0);

    // A drag starts from the offset the pinch left.
    const QSizeF left = zoom.offset;
    zoom.drag(QSizeF(5, -5));
    zoom.endDrag();
    EXPECT_EQ(zoom.offset, left + QSizeF(5, -5));

    zoom = {};
    zoom.scale = 9.5;
    zoom.mouseLocation = QPointF(4, 0);
    zoom.doubleClick();
    EXPECT_DOUBLE_EQ(zoom.scale, 10.0);
    EXPECT_DOUBLE_EQ(zoom.offset.width(), 4 - (10.0 / 9.5) * 4);
    zoom.doubleClick();
    EXPECT_DOUBLE_EQ(zoom.scale, 10.0);

    // Factors that would break the state are ignored.
    for (const double factor : {0.0, -1.0, 1e300 * 1e300})
        zoom.magnify(factor);
    EXPECT_DOUBLE_EQ(zoom.scale, 10.0);
}

} // namespace

#include "Components/FastTextView/FastTextView.h"
#include "Components/FileState/FileDropAreaView.h"
#include "Components/TextViews/TextViewTestSupport.h"
#include "Modules/Generators/Hasher/HasherView.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

using HasherService::Algorithm;
using namespace testing_support;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(HasherView, IsTheRegisteredHasherTool)
{
    EXPECT_TRUE(ToolViewRegistry::hasView(Module::hasher));
    ToolViewArguments arguments;
    arguments.windowID = newWindowID();
    std::unique_ptr<QWidget> view(ToolViewRegistry::makeView(Module::hasher, arguments, nullptr));
    EXPECT_NE(qobject_cast<HasherView *>(view.get()), nullptr);
}

TEST(HasherView, TypedTextShowsItsValuesAndCopiesOneRow)
{
    text_view_testing::Environment managers;
    AppEnvironment environment;
    environment.themeManager = managers.themes.get();
    environment.settingsManager = managers.settings.get();
    HasherView view(newWindowID(), &environment);
    text_view_testing::show(&view, QSize(900, 700));
    EXPECT_EQ(view.shownLabels(), (QStringList{"MD5", "SHA1", "SHA256", "SHA512", "CRC32"}));
    EXPECT_FALSE(view.emptyLabel()->isVisible());

    view.inputPane()->textView()->setFocus();
    QTest::keyClicks(view.inputPane()->textView(), QStringLiteral("123456789"));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &result : view.viewModel()->hashResults())
            if (result.label == u"CRC32")
                return result.value == u"cbf43926";
        return false;
    }));
    view.viewModel()->copy(QStringLiteral("CRC32"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cbf43926"));

    for (Algorithm algorithm : HasherService::allAlgorithms)
        view.viewModel()->setEnabled(algorithm, false);
    ASSERT_TRUE(waitUntil([&] { return view.shownLabels().isEmpty(); }));
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_EQ(view.emptyLabel()->text(), QStringLiteral("No hash results."));
}

TEST(HasherView, AFileShowsProgressThenItsValuesAndAReadErrorIsShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    ASSERT_TRUE(writeFile(path, QByteArray(32 * 1024 * 1024, 'z')));
    HasherView view(newWindowID(), nullptr);
    text_view_testing::show(&view, QSize(900, 700));
    view.dropArea()->setFileChooser([path](QWidget *) { return std::optional<QString>(path); });
    view.dropArea()->chooseFile();
    EXPECT_TRUE(view.progressRow()->isVisible());
    EXPECT_EQ(view.dropArea()->selectedFileName(), path);
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isHashingFile(); }, 20000));
    EXPECT_FALSE(view.progressRow()->isVisible());
    EXPECT_EQ(view.viewModel()->hashResults().size(), 5);
    EXPECT_FALSE(view.viewModel()->hashResults().first().value.isEmpty());

    const QString missing = dir.filePath(QStringLiteral("gone.bin"));
    view.dropArea()->setFileChooser([missing](QWidget *) { return std::optional<QString>(missing); });
    view.dropArea()->chooseFile();
    ASSERT_TRUE(waitUntil([&] { return view.errorLabel()->isVisible(); }));
    EXPECT_TRUE(view.errorLabel()->text().contains(QStringLiteral("gone.bin")));
}

TEST(HasherView, CancelHidesTheProgress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    ASSERT_TRUE(writeFile(path, QByteArray(64 * 1024 * 1024, 'z')));
    HasherView view(newWindowID(), nullptr);
    text_view_testing::show(&view, QSize(900, 700));
    view.viewModel()->selectFile(path);
    ASSERT_TRUE(view.progressRow()->isVisible());
    QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view.progressRow()->isVisible());
    EXPECT_FALSE(view.viewModel()->isHashingFile());
}

} // namespace

#include "Components/FastTextView/FastTextView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Modules/Data/Encoder/EncoderView.h"
#include "Modules/Data/Encoder/EncoderViewModel.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(EncoderView, IsTheEncoderToolsView)
{
    ToolViewArguments arguments;
    arguments.windowID = QUuid::createUuid().toString();
    std::unique_ptr<QWidget> view(ToolViewRegistry::makeView(Module::encoder, arguments, nullptr));
    EXPECT_NE(dynamic_cast<EncoderView *>(view.get()), nullptr);
}

TEST(EncoderView, TypingShowsTheResultAndMessages)
{
    EncoderView view(QUuid::createUuid().toString(), nullptr);
    view.resize(800, 400);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.overlayText(), "No Result");
    EXPECT_EQ(view.modePicker()->selectedIndex(), 0);
    EXPECT_EQ(view.formatPicker()->currentText(), "Base64");
    EXPECT_EQ(view.formatPicker()->toolTip(), "Select encoding/decoding format.");

    QTest::keyClicks(view.inputPane()->textView(), "Hi");
    ASSERT_TRUE(waitUntil([&] { return view.outputPane()->text() == "SGk="; }));
    EXPECT_TRUE(view.overlayText().isEmpty());

    Q_EMIT view.modePicker()->selected(1);
    EXPECT_EQ(view.overlayText(), "Invalid Base64 string");
    EXPECT_TRUE(view.outputPane()->text().isEmpty());

    view.inputPane()->textView()->selectAll();
    QTest::keyClick(view.inputPane()->textView(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return view.overlayText() == "No Result"; }));
}

} // namespace

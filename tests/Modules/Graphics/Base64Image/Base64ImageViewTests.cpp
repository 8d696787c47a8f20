#include "Components/FastTextView/FastTextView.h"
#include "Components/FileState/DropAreaView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/Base64.h"
#include "Modules/Graphics/Base64Image/Base64ImageDecodeView.h"
#include "Modules/Graphics/Base64Image/Base64ImageEncodeView.h"
#include "Modules/Graphics/Base64Image/Base64ImagePanes.h"
#include "Modules/Graphics/Base64Image/Base64ImageView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

TEST(Base64ImageView, IsTheRegisteredToolAndKeepsItsModePerWindow)
{
    EXPECT_TRUE(ToolViewRegistry::hasView(Module::base64Image));
    ToolViewArguments arguments;
    arguments.windowID = newWindowID();
    std::unique_ptr<QWidget> made(ToolViewRegistry::makeView(Module::base64Image, arguments, nullptr));
    auto *view = qobject_cast<Base64ImageView *>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(qobject_cast<Base64ImageEncodeView *>(view->content()), nullptr);
    EXPECT_EQ(view->modePicker()->titles(), QStringList({QStringLiteral("Encode"), QStringLiteral("Decode")}));
    const QString key = QStringLiteral("base64Image.") + arguments.windowID + QStringLiteral(".mode");
    EXPECT_FALSE(UserDefaults::standard().contains(key));

    Q_EMIT view->modePicker()->selected(1);
    EXPECT_NE(qobject_cast<Base64ImageDecodeView *>(view->content()), nullptr);
    EXPECT_EQ(UserDefaults::standard().string(key), QStringLiteral("Decode"));

    // A later view of the same window opens on the decoder; another window does not.
    Base64ImageView again(arguments.windowID, nullptr);
    EXPECT_NE(qobject_cast<Base64ImageDecodeView *>(again.content()), nullptr);
    EXPECT_EQ(again.modePicker()->selectedIndex(), 1);
    Base64ImageView other(newWindowID(), nullptr);
    EXPECT_EQ(other.mode(), Base64ImageMode::encode);
}

TEST(Base64ImageView, AnUnknownStoredModeShowsTheEncoderAndStaysUntilTheUserPicks)
{
    const QString windowID = newWindowID();
    const QString key = QStringLiteral("base64Image.") + windowID + QStringLiteral(".mode");
    UserDefaults::standard().setString(key, QStringLiteral("decode"));
    Base64ImageView view(windowID, nullptr);
    EXPECT_NE(qobject_cast<Base64ImageEncodeView *>(view.content()), nullptr);
    EXPECT_EQ(view.modePicker()->selectedIndex(), 0);
    Q_EMIT view.modePicker()->selected(0);
    EXPECT_EQ(UserDefaults::standard().string(key), QStringLiteral("decode"));
}

TEST(Base64ImageView, SwitchingModesStartsTheEncoderEmptyButKeepsTheTemplate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(writeFile(path, pngBytes(12, 10)));
    Base64ImageView view(newWindowID(), nullptr);
    view.resize(900, 600);
    view.show();
    auto *encoder = qobject_cast<Base64ImageEncodeView *>(view.content());
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->resultState(), QStringLiteral("empty"));
    EXPECT_TRUE(encoder->dropArea()->isVisible());
    ASSERT_TRUE(encoder->model()->loadImage(path));
    ASSERT_TRUE(waitUntil([&] { return encoder->resultState() == QStringLiteral("result"); }));
    EXPECT_TRUE(encoder->preview()->isVisible());
    const auto rows = encoder->infoForm()->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("Dimensions"), QStringLiteral("12 \u00d7 10 px")));
    EXPECT_EQ(rows[1].first, QStringLiteral("Original Size"));
    EXPECT_EQ(rows[2].second, QString::number(encoder->model()->base64Output().size()) + QStringLiteral(" characters"));
    EXPECT_EQ(rows[3].first, QStringLiteral("Base64 Size"));

    encoder->button(QStringLiteral("Copy Data URL"))->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(encoder->templateEditor()->toPlainText(),
              QStringLiteral("background-image: url(data:image/png;base64,{base64});"));
    encoder->templateEditor()->setPlainText(QStringLiteral("<{base64}>"));
    encoder->button(QStringLiteral("Copy Template"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), u'<' + encoder->model()->base64Output() + u'>');

    view.setMode(Base64ImageMode::decode);
    view.setMode(Base64ImageMode::encode);
    encoder = qobject_cast<Base64ImageEncodeView *>(view.content());
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(encoder->model()->hasImage());
    EXPECT_EQ(encoder->resultState(), QStringLiteral("empty"));
    EXPECT_EQ(encoder->templateEditor()->toPlainText(), QStringLiteral("<{base64}>"));
}

TEST(Base64ImageView, TheEncoderTakesADroppedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drop.png"));
    ASSERT_TRUE(writeFile(path, pngBytes(30, 20)));
    Base64ImageEncodeView view(newWindowID());
    view.resize(800, 500);
    view.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.dropArea()->isTargeted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_FALSE(view.dropArea()->isTargeted());
    ASSERT_TRUE(waitUntil([&] { return view.resultState() == QStringLiteral("result"); }));
    // Shown at its own size: never enlarged in a large pane.
    EXPECT_EQ(view.preview()->imageRect().size(), QSizeF(30, 20));
    view.button(QStringLiteral("Clear"))->click();
    EXPECT_EQ(view.resultState(), QStringLiteral("empty"));
    EXPECT_TRUE(view.dropArea()->isVisible());
}

TEST(Base64ImageView, TheDecoderShowsTheImageAndItsFactsAfterThePause)
{
    Base64ImageDecodeView view(nullptr);
    view.resize(900, 600);
    view.show();
    EXPECT_EQ(view.resultState(), QStringLiteral("empty"));
    const QString text = QStringLiteral("data:image/png;base64,") + Base64::encode(pngBytes(16, 9));
    view.inputPane()->setText(text);
    view.model()->setBase64Input(text);
    ASSERT_TRUE(waitUntil([&] { return view.resultState() == QStringLiteral("result"); }));
    const auto rows = view.infoForm()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].second, QStringLiteral("16 \u00d7 9 px"));
    EXPECT_EQ(rows[1].second, QString::number(text.size()) + QStringLiteral(" characters"));
    EXPECT_TRUE(view.saveButton()->isVisible());

    view.model()->setBase64Input(QStringLiteral("bm90IGFuIGltYWdl"));
    ASSERT_TRUE(waitUntil([&] { return view.resultState() == QStringLiteral("empty"); }));
}

} // namespace

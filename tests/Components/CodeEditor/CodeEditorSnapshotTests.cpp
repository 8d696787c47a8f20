// Renders the editor as a tool would show it and, when BRINDLEX_SNAPSHOT_DIR is set, saves the
// picture there (editor.png) for a person to look at.
#include "Components/CodeEditor/CodeEditorContainerView.h"
#include "Components/CodeEditor/CodeEditorHighlightingPipeline.h"
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/CodeEditor/VimModeIndicatorView.h"
#include "SimpleJsonHighlighter.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

TEST(CodeEditorSnapshot, RendersColouredTextWithGutterAndBadge)
{
    CodeEditorView editor(std::make_shared<SimpleJsonHighlighter>());
    editor.resize(640, 360);
    QString text = QStringLiteral("{\n  \"name\": \"Brindlex\",\n  \"version\": 1.5,\n  \"tools\": [\"json\", \"csv\", "
                                  "\"yaml\"],\n  \"enabled\": true,\n  \"nothing\": null,\n  \"nested\": {\n"
                                  "    \"depth\": 2,\n    \"note\": \"a long line that wraps once the editor is narrow "
                                  "enough to need it, as this one is\"\n  }\n}\n");
    editor.setText(text);
    editor.setVimKeybindingsEnabled(true);
    editor.setHighlightedRanges({{{text.indexOf(u"Brindlex"), 8}, QColor(255, 230, 120)}});
    editor.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return editor.pipeline()->appliedColouringCount() > 0; }));
    testing_support::spinEventLoop(50);
    const QImage image = editor.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(editor.container()->vimModeIndicator()->isVisible());
    if (const QByteArray dir = qgetenv("BRINDLEX_SNAPSHOT_DIR"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("editor.png")));
}

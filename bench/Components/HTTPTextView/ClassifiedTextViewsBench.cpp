// Typing one character, painted, near the end of a large request file in the HTTP view and of
// a large Markdown text in the Markdown view, beside a bare QPlainTextEdit on the same text:
// small edits must recolour only their lines.
#include "Components/HTTPTextView/HTTPTextView.h"
#include "Components/HTTPTextView/NSTextViewGutter.h"
#include "Components/MarkdownTextView/MarkdownTextView.h"
#include "Platform/UserDefaults.h"
#include "Theme/ThemeManager.h"
#include "support/OffscreenBenchMain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// About MEGABYTES megabytes of BLOCK repeated, made once per block and size.
const QString &repeated(const QString &block, int megabytes)
{
    static std::map<std::pair<QString, int>, QString> cache;
    QString &text = cache[{block, megabytes}];
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    text.reserve(target + block.size());
    while (text.size() < target)
        text += block;
    return text;
}

const QString &httpText(int megabytes)
{
    return repeated(
        QStringLiteral("### Get a user\n# @name getUser\nGET {{host}}/users/42 HTTP/1.1\n"
                       "Accept: application/json\nAuthorization: Bearer {{token}}\n\n"),
        megabytes);
}

const QString &markdownText(int megabytes)
{
    return repeated(
        QStringLiteral("## Section\nSome **bold**, *italic* and `code` with a [link](u).\n"
                       "- item\n> quote\n```\nfenced\n```\n\n"),
        megabytes);
}

struct Managers
{
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};
    ThemeManager themes {defaults, [] {
                             ThemeManager::Options options;
                             options.print = [](const QString &) {};
                             return options;
                         }()};
};

// Types a letter at the start of the line that begins 1000 units before the end, then paints.
void typeNearTheEnd(benchmark::State &state, QPlainTextEdit *view)
{
    view->resize(900, 700);
    view->show();
    QCoreApplication::processEvents();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(view->document()->characterCount() - 1000);
    cursor.movePosition(QTextCursor::StartOfBlock);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_X);
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
}

void BM_TypeNearTheEnd_BarePlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.setPlainText(state.range(0) == 0 ? httpText(5) : markdownText(5));
    typeNearTheEnd(state, &view);
}
BENCHMARK(BM_TypeNearTheEnd_BarePlainTextEdit)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_TypeNearTheEnd_HTTPTextView(benchmark::State &state)
{
    Managers managers;
    HTTPTextView view(
        httpText(int(state.range(0))), true, [](NSTextViewGutter *, const QString &) {}, {},
        &managers.themes, &managers.defaults);
    view.resize(900, 700);
    view.show();
    typeNearTheEnd(state, view.textView());
}
BENCHMARK(BM_TypeNearTheEnd_HTTPTextView)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_TypeNearTheEnd_MarkdownTextView(benchmark::State &state)
{
    Managers managers;
    MarkdownTextView view(markdownText(int(state.range(0))), {}, &managers.themes,
                          &managers.defaults);
    view.resize(900, 700);
    view.show();
    typeNearTheEnd(state, view.textView());
}
BENCHMARK(BM_TypeNearTheEnd_MarkdownTextView)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::runOffscreenBenchmarks(argc, argv);
}

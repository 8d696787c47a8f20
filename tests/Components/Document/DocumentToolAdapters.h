#pragma once

// Each document tool's model seen through the shared session, for the tests every tool runs:
// how to make one for a window, how the user types into it and what its files are called.
#include "Components/Document/DocumentSession.h"
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVParser.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONViewModel.h"
#include "Modules/Data/JSON/FakeEditorBridge.h"
#include "Modules/Graphics/SVGEditor/SVGEditorViewModel.h"
#include "Modules/Network/HTTPClient/HTTPClient.h"
#include "Modules/Network/HTTPClient/HTTPClientViewModel.h"
#include "Modules/Text/HTMLEditor/HTMLEditorViewModel.h"
#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"
#include "Modules/Text/TextAnalysis/TextAnalysisViewModel.h"
#include "support/TestSupport.h"

#include <memory>

struct HTMLEditorTool
{
    static constexpr const char *name = "HTMLEditor";
    static QString extension() { return QStringLiteral(".html"); }
    static QString sample() { return QStringLiteral("<p>from disk</p>\n"); }
    static QString edited() { return QStringLiteral("<p>from disk</p>\n<p>typed</p>\n"); }

    std::unique_ptr<HTMLEditorViewModel> model;
    QString live;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        HTMLTextCommandServices services;
        services.format = [](const QString &text) { return std::optional<QString>(text); };
        services.minify = services.format;
        model = std::make_unique<HTMLEditorViewModel>(windowID, host, defaults, services);
        model->setLiveTextSource([this] { return TextSnapshot(live); });
        QObject::connect(model.get(), &HTMLEditorViewModel::editorTextReplaced, model.get(),
                         [this] { live = model->input(); });
        live = model->input();
    }
    [[nodiscard]] DocumentSession *session() const { return model->session(); }
    void appear() { model->appear(); }
    static void settle() {}
    // The editor holds TEXT and reports it, and then its quiet second.
    void type(const QString &text)
    {
        live = text;
        model->editorTextChanged(text);
        model->editorBecameIdle(text);
    }
};

struct MarkdownEditorTool
{
    static constexpr const char *name = "MarkdownEditor";
    static QString extension() { return QStringLiteral(".md"); }
    static QString sample() { return QStringLiteral("# From disk\n"); }
    static QString edited() { return QStringLiteral("# From disk\n\nTyped.\n"); }

    std::unique_ptr<MarkdownViewModel> model;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<MarkdownViewModel>(windowID, host, defaults);
    }
    [[nodiscard]] DocumentSession *session() const { return model->session(); }
    void appear() { model->appear(); }
    static void settle() {}
    // The editor reports every edit with its whole text.
    void type(const QString &text) { model->editorTextChanged(text); }
};

struct JSONEditorTool
{
    static constexpr const char *name = "JSONEditor";
    static QString extension() { return QStringLiteral(".json"); }
    static QString sample() { return QStringLiteral("{\"from\": \"disk\"}\n"); }
    static QString edited() { return QStringLiteral("{\"from\": \"disk\", \"typed\": true}\n"); }

    std::unique_ptr<JSONViewModel> model;
    std::shared_ptr<FakeEditorBridge> bridge = std::make_shared<FakeEditorBridge>();

    ~JSONEditorTool()
    {
        model.reset();
        settle();
    }
    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<JSONViewModel>(windowID, host, defaults);
    }
    [[nodiscard]] DocumentSession *session() const { return model->documentSession(); }
    // The window's draft is written on a queue of its own: it lands before a window restores it.
    void appear()
    {
        settle();
        model->restore();
        testing_support::waitUntil([this] { return !model->isLoading(); }, 30000);
    }
    static void settle() { JSONViewModel::drainDraftWrites(); }
    // The editor holds TEXT and reports it after its quiet time.
    void type(const QString &text)
    {
        model->session()->setEditorBridge(bridge);
        bridge->text = text;
        model->commitEditorText(text);
    }
};

struct TextInspectorTool
{
    static constexpr const char *name = "TextInspector";
    static QString extension() { return QStringLiteral(".txt"); }
    static QString sample() { return QStringLiteral("from disk\n"); }
    static QString edited() { return QStringLiteral("from disk\ntyped\n"); }

    std::unique_ptr<TextInspectorViewModel> model;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<TextInspectorViewModel>(windowID, host, defaults);
    }
    [[nodiscard]] DocumentSession *session() const { return model->documentSession(); }
    void appear() { model->screenDidAppear(); }
    static void settle() {}
    void type(const QString &text) { model->setInput(text); }
};

struct SVGEditorTool
{
    static constexpr const char *name = "SVGEditor";
    static QString extension() { return QStringLiteral(".svg"); }
    static QString sample() { return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"); }
    static QString edited() { return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>\n"); }

    std::unique_ptr<SVGEditorViewModel> model;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<SVGEditorViewModel>(windowID, host, defaults);
    }
    [[nodiscard]] DocumentSession *session() const { return model->session(); }
    void appear() { model->appear(); }
    static void settle() {}
    // The editor reports every edit with its whole text.
    void type(const QString &text) { model->editorTextChanged(text); }
};

struct CSVEditorTool
{
    static constexpr const char *name = "CSVEditor";
    // A file it cannot read takes the grid's place (its own tests cover that), not an alert.
    static constexpr bool alertsOnARefusedFile = false;
    // A new document is a grid of empty cells, marked unsaved until it has a file.
    static constexpr bool newDocumentIsMarkedUnsaved = true;
    static constexpr bool readsALeadingMarkAsText = false;
    static QString extension() { return QStringLiteral(".csv"); }
    static QString sample() { return QStringLiteral("id,name\n1,from disk"); }
    static QString edited() { return QStringLiteral("id,name\n1,from disk\n2,typed \u00e9"); }

    std::unique_ptr<CSVEditorViewModel> model;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<CSVEditorViewModel>(windowID, host, defaults);
    }
    [[nodiscard]] DocumentSession *session() const { return model->session(); }
    // The window's draft is written on a queue of its own; the document is read off the main thread.
    void appear()
    {
        settle();
        model->screenDidAppear();
        waitForLoad();
    }
    void waitForLoad() { testing_support::waitUntil([this] { return !model->isLoading(); }, 30000); }
    static void settle() { CSVEditorViewModel::flushDraftWrites(); }
    // The grid's edits end in a whole document and the unsaved mark.
    void type(const QString &text)
    {
        model->setDocument(CSVParser::parseUtf8(text.toUtf8()));
        model->setDirty(true);
    }
};

struct ConverterTool
{
    static constexpr const char *name = "Converter";
    static QString extension() { return QStringLiteral(".yaml"); }
    static QString sample() { return QStringLiteral("name: from disk\n"); }
    static QString edited() { return QStringLiteral("name: from disk\ntyped: true\n"); }

    std::unique_ptr<ConverterViewModel> model;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<ConverterViewModel>(windowID, host, defaults);
    }
    [[nodiscard]] DocumentSession *session() const { return model->session(); }
    void appear() { model->screenDidAppear(); }
    static void settle() {}
    void type(const QString &text) { model->setInput(text); }
};

struct HTTPClientTool
{
    static constexpr const char *name = "HTTPClient";
    static QString extension() { return QStringLiteral(".http"); }
    static QString sample() { return QStringLiteral("GET http://127.0.0.1:1/from-disk\n"); }
    static QString edited() { return QStringLiteral("GET http://127.0.0.1:1/from-disk\nAccept: */*\n"); }

    std::unique_ptr<HTTPClient> client = std::make_unique<HTTPClient>();
    std::unique_ptr<HTTPClientViewModel> model;

    void make(const QString &windowID, DocumentHost *host, UserDefaults &defaults)
    {
        model = std::make_unique<HTTPClientViewModel>(windowID, host, defaults, *client);
    }
    [[nodiscard]] DocumentSession *session() const { return model->session(); }
    void appear() { model->appear(); }
    static void settle() {}
    // The editor reports every edit with its whole text.
    void type(const QString &text) { model->editorTextChanged(text); }
};

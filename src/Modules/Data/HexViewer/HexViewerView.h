#pragma once

#include <QWidget>

#include <functional>

class DropAreaView;
class HexDumpView;
class HexViewerModel;
class QMimeData;
class QStackedWidget;
struct AppEnvironment;

// The Hex Viewer: a drop area until a file is chosen or dropped, then the file's dump. Keeps
// nothing; every new view starts at the drop area.
class HexViewerView final : public QWidget
{
    Q_OBJECT
public:
    explicit HexViewerView(const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] HexViewerModel *model() const { return m_model; }
    [[nodiscard]] DropAreaView *dropArea() const { return m_dropArea; }
    [[nodiscard]] HexDumpView *dumpView() const { return m_dump; }
    [[nodiscard]] bool isShowingDump() const;

    // Replaceable so tests can answer the open panel.
    std::function<QString()> chooseOpenPath;

public Q_SLOTS:
    // The File menu's Open reaches the tool in front here.
    void openFile();
    void loadFile(const QString &path);
    // Takes the first local file of a drop; whether the drop was taken.
    bool handleDrop(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    HexViewerModel *m_model;
    QStackedWidget *m_stack;
    DropAreaView *m_dropArea;
    HexDumpView *m_dump;
};

#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DropAreaView;
class QLabel;
class QMimeData;
class QPushButton;
class QStackedLayout;

// A complete single-file chooser: a drop target while no file is chosen, then the chosen file's
// name with "Change File". Takes one file dropped from the file manager (text/uri-list; of
// several, the first) or picked in an open dialog, keeps its path and announces it through
// fileSelected() after the path is set. Never checks that the file exists or is readable: the
// tool does that when it handles the file.
class FileDropAreaView final : public QWidget
{
    Q_OBJECT

public:
    // Returns the chosen path, or nothing when the user cancelled.
    using FileChooser = std::function<std::optional<QString>(QWidget *parent)>;

    explicit FileDropAreaView(QWidget *parent = nullptr);

    // The chosen file's path (the name is kept for its callers); nothing when none is chosen.
    [[nodiscard]] std::optional<QString> selectedFileName() const { return m_selectedFileName; }
    void setSelectedFileName(const std::optional<QString> &path);

    // Disables "Browse File" and "Change File"; drops are still taken.
    void setActionDisabled(bool disabled);
    [[nodiscard]] bool isActionDisabled() const { return m_isDisabled; }

    [[nodiscard]] bool isDragging() const { return m_isDragging; }
    // The open dialog; a test or a tool may put its own.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Runs the file choice, as the buttons do.
    void chooseFile();

    [[nodiscard]] DropAreaView *dropArea() const { return m_dropArea; }
    [[nodiscard]] QLabel *fileNameLabel() const { return m_fileName; }
    [[nodiscard]] QPushButton *changeButton() const { return m_changeButton; }

    // The first file path among the URLs of MIME, if the first URL names a local file.
    [[nodiscard]] static std::optional<QString> firstFilePath(const QMimeData *mime);
    // TEXT shortened in the middle so that it fits on at most two lines of WIDTH.
    [[nodiscard]] static QString elidedToTwoLines(const QString &text, const QFont &font,
                                                  int width);

Q_SIGNALS:
    void fileSelected(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void select(const QString &path);
    void setDragging(bool dragging);
    void refresh();
    void updateFileNameText();

    std::optional<QString> m_selectedFileName;
    bool m_isDisabled = false;
    bool m_isDragging = false;
    FileChooser m_chooser;

    QStackedLayout *m_stack = nullptr;
    DropAreaView *m_dropArea = nullptr;
    QWidget *m_selectedPage = nullptr;
    QLabel *m_fileName = nullptr;
    QPushButton *m_changeButton = nullptr;
};

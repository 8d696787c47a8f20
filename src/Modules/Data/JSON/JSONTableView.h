#pragma once

#include "Modules/Data/JSON/JSONTableModel.h"

#include <QFont>
#include <QListView>

#include <functional>
#include <optional>

class JSONTableRowDelegate;

// The tree tab's outline: one fixed-height row per visible node of a JSONTableModel, with its
// disclosure chevron, type icon, coloured key, value and type signature, and a context menu to
// copy a value or expand and collapse a subtree. A selected row is not drawn differently (the
// inspector shows the selection). Main thread.
class JSONTableView final : public QListView
{
    Q_OBJECT

public:
    explicit JSONTableView(QWidget *parent = nullptr);
    ~JSONTableView() override;

    [[nodiscard]] JSONTableModel *tableModel() const { return m_model; }

    // The look: font family and size (a missing family falls back to the system's fixed-pitch
    // font) and the background; the row height is the size times 1.85.
    void setLook(const QString &fontFamily, double fontSize, const QColor &background);
    [[nodiscard]] const QFont &rowFont() const { return m_font; }

    void setOnSelectNode(std::function<void(const FlattenedNode &)> callback);
    void setOnActivateNode(std::function<void(const FlattenedNode &)> callback);
    // Copies a node's value (the context menu's first item) to the clipboard.
    void copyNodeJSON(qint64 id);
    [[nodiscard]] QMenu *makeContextMenu(qint64 id);

    // The chevron's area of ROW, in viewport coordinates.
    [[nodiscard]] QRect disclosureRect(int row) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    JSONTableModel *m_model = nullptr;
    JSONTableRowDelegate *m_delegate = nullptr;
    QFont m_font;
    std::function<void(const FlattenedNode &)> m_onSelectNode;
    std::function<void(const FlattenedNode &)> m_onActivateNode;
};

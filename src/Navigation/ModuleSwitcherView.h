#pragma once

#include "Registry/Module.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class ModuleSelection;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class QLabel;

// One result row: the tool's icon, title and one line of its description.
class ModuleSwitcherRow final : public QWidget
{
    Q_OBJECT

public:
    ModuleSwitcherRow(Module module, int index, QWidget *parent);

    [[nodiscard]] Module module() const { return m_module; }
    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    // The pointer entered the row; GLOBAL_POSITION is where it was then.
    void hovered(int index, QPointF globalPosition);
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    Module m_module;
    int m_index;
    bool m_selected = false;
    QLabel *m_icon = nullptr;
    QLabel *m_description = nullptr;
};

// The quick switcher: a palette laid over a main window for jumping to any screen by typing a
// few letters of its title or description. Choosing sets the window's selection and asks to be
// closed; Escape or a click outside the card asks to be closed without choosing. The window
// deletes it on closing, so every opening starts fresh.
class ModuleSwitcherView final : public QWidget
{
    Q_OBJECT

public:
    enum class SelectionSource { mouse, keyboard };

    ModuleSwitcherView(ModuleSelection *selection, QWidget *window);

    [[nodiscard]] QString searchText() const;
    void setSearchText(const QString &text);
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] SelectionSource selectionSource() const { return m_selectionSource; }
    [[nodiscard]] bool isMouseSelectionEnabled() const { return m_mouseSelectionEnabled; }
    [[nodiscard]] std::vector<Module> filteredModules() const;
    [[nodiscard]] QLineEdit *searchField() const { return m_searchField; }
    [[nodiscard]] QWidget *card() const { return m_card; }
    [[nodiscard]] const std::vector<ModuleSwitcherRow *> &rows() const { return m_rows; }

    void navigateUp();
    void navigateDown();
    void selectCurrentModule();
    // The pointer moved to POS in the result list's coordinates, or left it (nothing).
    void pointerMoved(std::optional<QPointF> pos);
    // A pointer that entered a row takes the highlight; one resting where it was when the rows
    // were rebuilt under it does not (nothing for the position counts as a real move).
    void rowHovered(int index, std::optional<QPointF> globalPosition = std::nullopt);

Q_SIGNALS:
    // The switcher wants to close (the window clears its flag and deletes it).
    void dismissRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void searchChanged();
    void rebuildRows();
    void setSelectedIndex(int index, SelectionSource source);
    void suspendMouseSelection();
    void scrollToSelected();
    void selectModule(Module module);
    void fitToWindow();

    QPointer<ModuleSelection> m_selection;
    QWidget *m_card = nullptr;
    QLineEdit *m_searchField = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QVariantAnimation *m_scrollAnimation = nullptr;
    std::vector<ModuleSwitcherRow *> m_rows;
    std::vector<Module> m_shown;

    int m_selectedIndex = 0;
    SelectionSource m_selectionSource = SelectionSource::keyboard;
    bool m_mouseSelectionEnabled = true;
    std::optional<QPointF> m_lastMouseLocation;
    // Where the pointer rested when the rows were last rebuilt, until it moves.
    std::optional<QPointF> m_pointerAtRebuild;
};

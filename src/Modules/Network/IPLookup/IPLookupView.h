#pragma once

#include "Modules/Network/IPLookup/IPLookupModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class RobinsonWorldMapView;

// One label and value of a lookup, with a copy button while the pointer is over it.
class ResultRow final : public QWidget
{
    Q_OBJECT
public:
    ResultRow(const QString &title, const QString &value, QWidget *parent = nullptr);
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    [[nodiscard]] QString title() const { return m_titleText; }
    [[nodiscard]] QString value() const { return m_valueText; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_titleText;
    QString m_valueText;
    QLabel *m_title;
    QLabel *m_value;
    QToolButton *m_copy;
};

// The floating card over the map: the address field and the rows, with a translucent rim.
class IPLookupCard final : public QWidget
{
    Q_OBJECT
public:
    explicit IPLookupCard(QWidget *parent = nullptr);
    // 0.2 in dark appearance, 0.6 in light.
    [[nodiscard]] double borderOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The IP location tool of one window: the world map with the found place pinned, the card with
// the address and the rows, and the toolbar's public address, random address, database menu
// and help. The state and the lookups are IPLookupModel's. Main thread.
class IPLookupView final : public QWidget
{
    Q_OBJECT
public:
    using DatabasePicker = std::function<void(QWidget *parent, std::function<void(const QString &)> chosen)>;

    explicit IPLookupView(const QString &windowID, QWidget *parent = nullptr);
    ~IPLookupView() override;

    // Tests replace the open panel.
    static void setDatabasePicker(DatabasePicker picker);

    [[nodiscard]] IPLookupModel *model() const { return m_model; }
    [[nodiscard]] QLineEdit *addressField() const { return m_address; }
    [[nodiscard]] QToolButton *goButton() const { return m_go; }
    [[nodiscard]] QToolButton *publicIPButton() const { return m_publicIP; }
    [[nodiscard]] QToolButton *randomIPButton() const { return m_randomIP; }
    [[nodiscard]] QToolButton *databaseButton() const { return m_database; }
    [[nodiscard]] QToolButton *helpButton() const { return m_help; }
    [[nodiscard]] RobinsonWorldMapView *map() const { return m_map; }
    [[nodiscard]] QList<ResultRow *> resultRows() const;
    // The database menu's entries as shown ("" for a divider), rebuilt before it opens.
    [[nodiscard]] QStringList databaseMenuEntries();
    [[nodiscard]] QMenu *databaseMenu() const { return m_menu; }

    void openDatabasePicker();
    void showManageDatabases();
    void showHelp();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildMenu();
    void showErrorAlert();
    void placeCard();

    IPLookupModel *m_model;
    bool m_appeared = false;
    quint64 m_observer = 0;
    RobinsonWorldMapView *m_map = nullptr;
    IPLookupCard *m_card = nullptr;
    QLineEdit *m_address = nullptr;
    QToolButton *m_go = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QToolButton *m_publicIP = nullptr;
    QToolButton *m_randomIP = nullptr;
    QToolButton *m_database = nullptr;
    QToolButton *m_help = nullptr;
    QMenu *m_menu = nullptr;
    QList<std::pair<QString, QString>> m_shownRows;
    QPointer<QDialog> m_manageSheet;
};

#pragma once

#include <QDialog>
#include <QStringList>

class Store;
class GridAdapter;
class PrizeEditDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

// The prize list: the prizes in draw order, the editor for one prize (shown
// modally), ordering, deleting, clearing winners, and the three draw options
// kept in the configuration file. Shown non-modally; Enter refreshes the
// list, Esc closes the window.
class PrizeListDialog : public QDialog {
    Q_OBJECT
public:
    // Loads the grid from the database at once, unless `loadGrid` is false
    // (the data file is known to be unusable: its error was told already).
    explicit PrizeListDialog(Store& store, PrizeEditDialog* editor, QWidget* parent = nullptr,
                             bool loadGrid = true);
    ~PrizeListDialog() override;

    GridAdapter* adapter() const { return m_adapter; }
    // Shows a short outcome text in lblMsg; it vanishes after a few seconds.
    void showMessage(const QString& text);
    // The nine cells of a grid row.
    QStringList prizeRowAt(int row) const;
    void reloadGrid();

Q_SIGNALS:
    // Winners were cleared or deleted with their prize: the draw screen
    // takes them off.
    void winnersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Store& m_store;
    void buildControls();
    void initColumns();
    void loadDrawOptions();
    void storeOrder();
    void storeNoRepeat();
    void storeHidePrize();
    void addPrize();
    void editSelectedPrize();
    void deleteSelectedPrize();
    void moveSelectedUp();
    void moveSelectedDown();
    void refresh();
    void clearWinners();
    void clearEverything();
    void hideMessage();
    // Reloads the grid, keeping the focused prize focused when it is still there.
    void reloadKeepingFocus();
    void reloadAfterChange();
    bool closeOnEscape(int key);

    PrizeEditDialog* m_editor;
    GridAdapter* m_adapter = nullptr;
    QComboBox* m_cbbPrizeSort = nullptr;
    QCheckBox* m_chkHidePrizeNameAndPic = nullptr;
    QCheckBox* m_chkNotAllowRepeat = nullptr;
    QPushButton* m_btnCleanLucky = nullptr;
    QPushButton* m_btnCleanAll = nullptr;
    QTableView* m_vst = nullptr;
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnMoveUp = nullptr;
    QPushButton* m_btnMoveDown = nullptr;
    QTimer* m_tmrAutoHide = nullptr;
};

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

    GridAdapter* adapter() const { return m_list; }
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
    GridAdapter* m_list = nullptr;
    QComboBox* m_prizeSortCombo = nullptr;
    QCheckBox* m_hidePrizeNameAndPicCheck = nullptr;
    QCheckBox* m_notAllowRepeatCheck = nullptr;
    QPushButton* m_cleanLuckyButton = nullptr;
    QPushButton* m_cleanAllButton = nullptr;
    QTableView* m_vst = nullptr;
    QLabel* m_msgLabel = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_moveUpButton = nullptr;
    QPushButton* m_moveDownButton = nullptr;
    QTimer* m_autoHideTimer = nullptr;
};

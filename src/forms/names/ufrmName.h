#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;
class QTableView;
class TVirtualTreeAdapter;

// The participant list: all entries or only the winners, find, add and edit
// in place, delete, clear, and the two text exports. Created once at start,
// shown non-modally and hidden when closed; Enter reloads all entries, Esc
// closes the window (except while a cell is being edited).
class TfrmName : public QWidget {
    Q_OBJECT
public:
    explicit TfrmName(QWidget* parent = nullptr);
    ~TfrmName() override;

    TVirtualTreeAdapter* Adapter() const { return FAdapter; }

    // Reloads the grid: every entry in id order, or the winners in prize order.
    void LoadNameList(bool AWinnersOnly);
    // The draw screen's "导出中奖名单": loads the winners and saves them.
    void ExportWinners();

    // Handlers.
    void btnSearchClick();
    void btnAllNameClick();
    void btnLuckyClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnCleanClick();
    void btnCleanAllLuckyClick();
    void btnAutoCreateClick();
    void btnImportClick();
    void btnExportAllClick();
    void btnExportLuckyClick();
    void vstClick();
    bool vstEditing(int row, int column);
    void vstNewText(int row, int column, const QString& text);
    void FormShow();
    // Returns true when the key was used.
    bool FormKeyDown(int key);

    // Controls.
    QGroupBox* grpNameList = nullptr;
    QTableView* vst = nullptr;
    QGroupBox* grpOperate = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnAllName = nullptr;
    QPushButton* btnLucky = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClean = nullptr;
    QPushButton* btnCleanAllLucky = nullptr;
    QPushButton* btnAutoCreate = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExportAll = nullptr;
    QPushButton* btnExportLucky = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void BuildControls();
    void InitColumns();
    void ExportList(bool AWinnersOnly, const QString& namePrefix);

    TVirtualTreeAdapter* FAdapter = nullptr;
    bool FPlaced = false; // centred over the draw screen at the first show
};

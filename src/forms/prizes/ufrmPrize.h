#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class TVirtualTreeAdapter;

// The prize list: the prizes in draw order, the editor for one prize (the
// global frmPrizeEdit, shown modally), ordering, deleting, clearing winners,
// and the three draw options kept in the configuration file. Shown
// non-modally; Enter refreshes the list, Esc closes the window.
class TFrmPrize : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPrize(QWidget* parent = nullptr);
    ~TFrmPrize() override;

    TVirtualTreeAdapter* Adapter() const { return FAdapter; }
    // Shows a short outcome text in lblMsg; it vanishes after tmrAutoHide's interval.
    void ShowPrizeMessage(const QString& text);
    // The nine cells of a grid row.
    QStringList PrizeRowAt(int row) const;

    // Handlers.
    void cbbPrizeSortChange();
    void chkNotAllowRepeatClick();
    void chkHidePrizeNameAndPicClick();
    void btnAddClick();
    void btnEditClick();
    void vstDblClick();
    void btnDeleteClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void btnRefreshClick();
    void btnCleanLuckyClick();
    void btnCleanAllClick();
    void tmrAutoHideTimer();

    // Controls.
    QComboBox* cbbPrizeSort = nullptr;
    QCheckBox* chkHidePrizeNameAndPic = nullptr;
    QCheckBox* chkNotAllowRepeat = nullptr;
    QPushButton* btnCleanLucky = nullptr;
    QPushButton* btnCleanAll = nullptr;
    QTableView* vst = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QTimer* tmrAutoHide = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    bool FormKeyDown(int key);
    void BuildControls();
    void InitPrizeColumns();
    void LoadDrawOptions();
    void ReloadGrid();
    void OpenEditor(const QString& saveCaption);

    TVirtualTreeAdapter* FAdapter = nullptr;
};

/*
 * Lets the user maintain the prize table in its draw order and set the three draw options kept in
 * the configuration file. The constructor builds the widgets; FormCreate then binds a
 * TVirtualTreeAdapter to the grid, defines its nine columns, reads the options and fills the grid,
 * and the column indices below must match that column order. Adding and editing go through the
 * shared frmPrizeEdit dialog, whose OnPrizeSaved callback reloads this grid and shows the outcome.
 * Deleting, moving and clearing call the data helpers directly, then reload the grid and show a
 * short message in lblMsg that tmrAutoHide wipes after three seconds.
 */
#include "forms/prizes/ufrmPrize.h"

#include "app/AppForms.h"
#include "config/IniHelper.h"
#include "data/LuckyHelper.h"
#include "data/SqliteHelper.h"
#include "forms/prizes/ufrmPrizeEdit.h"
#include "util/AppError.h"
#include "util/MessageBoxes.h"
#include "util/TextUtil.h"
#include "util/WidgetHelpers.h"
#include "util/uVirtualTreeHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// MoveSortUp and MoveSortDown are told to reorder rows of this table by this column.
const QString kPrizeTable = QStringLiteral("tb_Prize");
const QString kSortField = QStringLiteral("Sort");
// Column indices into each grid row, in the order InitPrizeColumns adds them: 1 is the id, 2 the
// prize title and 8 the sort value, nine columns in all. Moving or inserting a column there means
// changing these and TfrmPrizeEdit::LoadPrizeRow, which reads cells 1 to 4, 6 and 7.
constexpr int kIdCell = 1;
constexpr int kTitleCell = 2;
constexpr int kSortCell = 8;
constexpr int kPrizeRowCells = 9;

} // namespace

TFrmPrize::TFrmPrize(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrize"));
    setWindowTitle(QStringLiteral("设置奖项"));
    // Resizable and maximisable, but never minimised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The rest of the program stays usable while this window is open; only the editor opened from
    // here is modal.
    setModal(false);
    // BuildControls must come first, because FormCreate binds the adapter to vst and starts
    // tmrAutoHide, both created there.
    BuildControls();
    FormCreate();
}

TFrmPrize::~TFrmPrize() = default;

void TFrmPrize::BuildControls() {
    cbbPrizeSort = new QComboBox(this);
    cbbPrizeSort->setObjectName(QStringLiteral("cbbPrizeSort"));
    cbbPrizeSort->setEditable(false);
    cbbPrizeSort->addItem(QStringLiteral("从后面奖项开始抽奖（小奖 -> 大奖）"));
    cbbPrizeSort->addItem(QStringLiteral("从前面奖项开始抽奖（大奖 -> 小奖）"));
    cbbPrizeSort->setCurrentIndex(0);
    chkHidePrizeNameAndPic =
        new QCheckBox(QStringLiteral("抽奖界面不显示奖品名称和奖品图片"), this);
    chkHidePrizeNameAndPic->setObjectName(QStringLiteral("chkHidePrizeNameAndPic"));
    chkNotAllowRepeat =
        new QCheckBox(QStringLiteral("限制每人只能中奖一次（不允许重复中奖）"), this);
    chkNotAllowRepeat->setObjectName(QStringLiteral("chkNotAllowRepeat"));
    btnCleanLucky = MakeIconButton(this, QStringLiteral("btnCleanLucky"),
                                   QStringLiteral("只清空全部中奖记录"), QStringLiteral("clean"));
    btnCleanAll = MakeIconButton(this, QStringLiteral("btnCleanAll"),
                                 QStringLiteral("清空全部奖项和中奖记录"), QStringLiteral("clean"));

    vst = new QTableView(this);
    vst->setObjectName(QStringLiteral("vst"));

    lblMsg = new QLabel(QString(12, QLatin1Char(' ')), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    SetTextColor(lblMsg, Qt::red);
    btnRefresh = MakeIconButton(this, QStringLiteral("btnRefresh"), QStringLiteral("刷新"),
                                QStringLiteral("refresh"));
    // As the dialog's default button, Enter pressed anywhere in the window reloads the grid.
    btnRefresh->setDefault(true);
    btnAdd = MakeIconButton(this, QStringLiteral("btnAdd"), QStringLiteral("增加"),
                            QStringLiteral("add"));
    btnEdit = MakeIconButton(this, QStringLiteral("btnEdit"), QStringLiteral("修改"),
                             QStringLiteral("edit"));
    btnDelete = MakeIconButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除"),
                               QStringLiteral("delete"));
    btnMoveUp = MakeIconButton(this, QStringLiteral("btnMoveUp"), QStringLiteral("上移"),
                               QStringLiteral("up"));
    btnMoveDown = MakeIconButton(this, QStringLiteral("btnMoveDown"), QStringLiteral("下移"),
                                 QStringLiteral("down"));

    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(new QLabel(QStringLiteral("设置抽奖顺序："), this));
    sortRow->addWidget(cbbPrizeSort);
    sortRow->addStretch();
    auto* options = new QVBoxLayout;
    options->addLayout(sortRow);
    options->addWidget(chkHidePrizeNameAndPic);
    options->addWidget(chkNotAllowRepeat);
    auto* cleaning = new QVBoxLayout;
    cleaning->addWidget(btnCleanLucky);
    cleaning->addWidget(btnCleanAll);
    auto* top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addLayout(cleaning);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblMsg, 1);
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete, btnMoveUp, btnMoveDown})
        bottom->addWidget(b);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(new QLabel(QStringLiteral("已设置的奖项（请按奖品大小从上到下排序）"), this));
    root->addWidget(vst, 1);
    root->addLayout(bottom);
    resize(860, 560);

    tmrAutoHide = new QTimer(this);
    tmrAutoHide->setObjectName(QStringLiteral("tmrAutoHide"));
    // tmrAutoHideTimer stops the timer after one firing, so it acts as a one-shot that
    // ShowPrizeMessage restarts for each message.
    tmrAutoHide->setInterval(3000);
    connect(tmrAutoHide, &QTimer::timeout, this, &TFrmPrize::tmrAutoHideTimer);

    // Only the user's choice writes the order; selecting it from code does not.
    connect(cbbPrizeSort, &QComboBox::activated, this, &TFrmPrize::cbbPrizeSortChange);
    // A box changed from code counts as clicked, like a click by the user.
    connect(chkNotAllowRepeat, &QCheckBox::toggled, this, &TFrmPrize::chkNotAllowRepeatClick);
    connect(chkHidePrizeNameAndPic, &QCheckBox::toggled, this,
            &TFrmPrize::chkHidePrizeNameAndPicClick);
    // Wraps a handler so that each button click runs it inside RunUserAction; the member pointer
    // is captured by value, so one helper serves all eight buttons.
    auto action = [this](void (TFrmPrize::*handler)()) {
        return [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnAdd, &QPushButton::clicked, this, action(&TFrmPrize::btnAddClick));
    connect(btnEdit, &QPushButton::clicked, this, action(&TFrmPrize::btnEditClick));
    connect(btnDelete, &QPushButton::clicked, this, action(&TFrmPrize::btnDeleteClick));
    connect(btnMoveUp, &QPushButton::clicked, this, action(&TFrmPrize::btnMoveUpClick));
    connect(btnMoveDown, &QPushButton::clicked, this, action(&TFrmPrize::btnMoveDownClick));
    connect(btnRefresh, &QPushButton::clicked, this, action(&TFrmPrize::btnRefreshClick));
    connect(btnCleanLucky, &QPushButton::clicked, this, action(&TFrmPrize::btnCleanLuckyClick));
    connect(btnCleanAll, &QPushButton::clicked, this, action(&TFrmPrize::btnCleanAllClick));

    // Esc must close the window whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TFrmPrize::FormCreate() {
    FAdapter = new TVirtualTreeAdapter(vst, true, this);
    // The grid always shows the draw order: heading clicks change nothing.
    FAdapter->SetSortable(false);
    // Rows are changed only through the editor, never in the grid itself.
    FAdapter->OnEditing = [](int, int) { return false; };
    // Double-clicking a row opens the editor for it, routed through RunUserAction like the
    // buttons.
    connect(FAdapter, &TVirtualTreeAdapter::DoubleClicked, this,
            [this] { RunUserAction([this] { vstDblClick(); }); });
    // The columns must exist before ReloadGrid fills the grid by column index.
    InitPrizeColumns();
    // When a stored option is true, checking its box emits toggled and writes true straight back
    // to the file; a false value leaves the box unchanged and emits nothing, and setting the combo
    // box from code never writes PrizeSort.
    LoadDrawOptions();
    RunUserAction([this] { ReloadGrid(); });
    // Started here as well, so the blank placeholder text in lblMsg is cleared after the first
    // three seconds.
    tmrAutoHide->start();
}

void TFrmPrize::InitPrizeColumns() {
    FAdapter->ClearColumns();
    FAdapter->BeginUpdate();
    FAdapter->AddColumn(QStringLiteral("序号"), 70, true);
    FAdapter->AddColumn(QStringLiteral("id"), 30, false);
    FAdapter->AddColumn(QStringLiteral("奖项名称"), 140, true);
    FAdapter->AddColumn(QStringLiteral("中奖名额"), 80, true);
    FAdapter->AddColumn(QStringLiteral("每次抽取"), 80, true);
    FAdapter->AddColumn(QStringLiteral("已抽取"), 80, true);
    FAdapter->AddColumn(QStringLiteral("奖品名称"), 150, true);
    FAdapter->AddColumn(QStringLiteral("奖品图片"), 150, true);
    FAdapter->AddColumn(QStringLiteral("排序"), 45, false);
    FAdapter->EndUpdate();
}

void TFrmPrize::LoadDrawOptions() {
    // desc or a missing key selects item 0, any other value item 1; both check boxes default to
    // checked.
    const QString order = AsciiLower(IniReadString(kMainSection, QStringLiteral("PrizeSort"),
                                                   QStringLiteral("desc"), kConfigFile));
    cbbPrizeSort->setCurrentIndex(order == QStringLiteral("desc") ? 0 : 1);
    chkNotAllowRepeat->setChecked(
        IniReadBool(kMainSection, QStringLiteral("NotAllowRepeat"), true, kConfigFile));
    chkHidePrizeNameAndPic->setChecked(
        IniReadBool(kMainSection, QStringLiteral("HidePrizeNameAndPic"), true, kConfigFile));
}

void TFrmPrize::cbbPrizeSortChange() {
    // Item 0 is stored as desc and item 1 as asc, the same mapping LoadDrawOptions reads back, so
    // a choice survives a restart.
    IniWriteString(kMainSection, QStringLiteral("PrizeSort"),
                   cbbPrizeSort->currentIndex() == 0 ? QStringLiteral("desc")
                                                     : QStringLiteral("asc"),
                   kConfigFile);
}

void TFrmPrize::chkNotAllowRepeatClick() {
    IniWriteBool(kMainSection, QStringLiteral("NotAllowRepeat"), chkNotAllowRepeat->isChecked(),
                 kConfigFile);
}

void TFrmPrize::chkHidePrizeNameAndPicClick() {
    IniWriteBool(kMainSection, QStringLiteral("HidePrizeNameAndPic"),
                 chkHidePrizeNameAndPic->isChecked(), kConfigFile);
}

bool TFrmPrize::FormKeyDown(int key) {
    // Only Esc is handled; every other key is passed on, so Enter still reaches the default
    // button.
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool TFrmPrize::eventFilter(QObject* watched, QEvent* event) {
    // Also runs for the children on which BuildControls installs it: an Esc press in any of them
    // closes the window and is swallowed.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrmPrize::ShowPrizeMessage(const QString& text) {
    lblMsg->setText(text);
    // Restarting gives each new text its full three seconds, even if an older one was still
    // showing.
    tmrAutoHide->start();
}

void TFrmPrize::tmrAutoHideTimer() {
    lblMsg->clear();
    tmrAutoHide->stop();
}

void TFrmPrize::ReloadGrid() {
    LoadPrizeGrid(FAdapter);
}

QStringList TFrmPrize::PrizeRowAt(int row) const {
    QStringList cells;
    // Cells are read column by column, so the list index equals the column index set in
    // InitPrizeColumns.
    for (int i = 0; i < kPrizeRowCells; ++i)
        cells << FAdapter->GetCell(i, row);
    return cells;
}

void TFrmPrize::OpenEditor(const QString& saveCaption) {
    // Without the shared editor the call does nothing.
    if (!frmPrizeEdit)
        return;
    // Assigned anew on every opening, so the editor reports to this window whichever caller last
    // set it.
    frmPrizeEdit->OnPrizeSaved = [this](const QString& message) {
        // The prize is stored: the editor closes even if the list cannot be reloaded.
        RunUserAction([this] { ReloadGrid(); });
        ShowPrizeMessage(message);
    };
    // SavePrize compares this caption with its own 增加 and 修改 texts to choose between insert and
    // update, so these strings must stay identical.
    frmPrizeEdit->btnSave->setText(saveCaption);
    // Blocks until the editor closes; the editor's done() override clears its fields on every way
    // out.
    frmPrizeEdit->exec();
}

void TFrmPrize::btnAddClick() {
    // No row is loaded: the fields are those left by the editor's last reset.
    OpenEditor(QStringLiteral("增加"));
}

void TFrmPrize::btnEditClick() {
    const int row = FAdapter->FocusedRow();
    if (row < 0 || !frmPrizeEdit)
        return;
    // The row must be loaded before exec, because the editor's fields are cleared when it closes.
    frmPrizeEdit->LoadPrizeRow(PrizeRowAt(row));
    OpenEditor(QStringLiteral("修改"));
}

void TFrmPrize::vstDblClick() {
    btnEditClick();
}

void TFrmPrize::btnDeleteClick() {
    const int row = FAdapter->FocusedRow();
    if (row < 0)
        return;
    const QString id = FAdapter->GetCell(kIdCell, row);
    const QString title = FAdapter->GetCell(kTitleCell, row);
    if (!AskYesNo(QStringLiteral("删除奖项的同时删除该奖项的中奖记录，且不能恢复，是否确定删除：") +
                  title + QStringLiteral(" ？")))
        return;
    // The prize's winners are cleared only after its row is deleted; if either step fails the grid
    // is not reloaded and the failure text is shown.
    if (DeletePrize(id) && ClearPrizeWinners(id)) {
        ShowPrizeMessage(QStringLiteral("删除成功！"));
        ReloadGrid();
    } else {
        ShowPrizeMessage(QStringLiteral("删除失败！"));
    }
}

void TFrmPrize::btnMoveUpClick() {
    const int row = FAdapter->FocusedRow();
    if (row < 0)
        return;
    // The id and the current sort value go in as the text shown in the grid; the grid is reloaded
    // whatever the helper does.
    MoveSortUp(kPrizeTable, kSortField, FAdapter->GetCell(kIdCell, row),
               FAdapter->GetCell(kSortCell, row));
    ReloadGrid();
    // Reselects the row above so the focus follows the moved prize; on the first row no row is
    // reselected.
    if (row - 1 >= 0)
        FAdapter->SelectRow(row - 1, true);
}

void TFrmPrize::btnMoveDownClick() {
    const int row = FAdapter->FocusedRow();
    if (row < 0)
        return;
    MoveSortDown(kPrizeTable, kSortField, FAdapter->GetCell(kIdCell, row),
                 FAdapter->GetCell(kSortCell, row));
    ReloadGrid();
    // Likewise reselects the row below, unless the prize was already last.
    if (row + 1 < FAdapter->GetRowCount())
        FAdapter->SelectRow(row + 1, true);
}

void TFrmPrize::btnRefreshClick() {
    ReloadGrid();
    ShowPrizeMessage(QStringLiteral("刷新成功！"));
}

void TFrmPrize::btnCleanLuckyClick() {
    if (!AskYesNo(QStringLiteral("将清空全部中奖记录，且不能恢复，是否继续清空？")))
        return;
    if (ClearAllWinners()) {
        ShowPrizeMessage(QStringLiteral("清空成功！"));
        ReloadGrid();
    } else {
        ShowPrizeMessage(QStringLiteral("清空失败！"));
    }
}

void TFrmPrize::btnCleanAllClick() {
    if (!AskYesNo(QStringLiteral("将清空全部奖项和中奖记录，且不能恢复，是否继续清空？")))
        return;
    // All prizes are deleted first, and all winners are cleared only if that succeeded.
    if (DeleteAllPrizes() && ClearAllWinners()) {
        ShowPrizeMessage(QStringLiteral("清空成功！"));
        ReloadGrid();
    } else {
        ShowPrizeMessage(QStringLiteral("清空失败！"));
    }
}

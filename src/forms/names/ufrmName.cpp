/*
 * Window for editing the draw's name list: a grid of stored names with their prizes, plus a column
 * of buttons for search, filtering, add and delete, clearing and export. Button clicks and grid
 * clicks go through `RunUserAction`. The grid is always reloaded from the database after each
 * change, so its rows (and the hidden id column) reflect the stored data. A new row has an empty
 * id until its text is typed, and that is how `vstNewText` chooses between insert and update. Key
 * handling is centralised in `eventFilter` so Enter and Esc work the same from any child control.
 */
#include "forms/names/ufrmName.h"

#include "app/AppForms.h"
#include "app/ufrmMain.h"
#include "data/LuckyHelper.h"
#include "data/SqliteHelper.h"
#include "util/AppError.h"
#include "util/Dialogs.h"
#include "util/MessageBoxes.h"
#include "util/TextUtil.h"
#include "util/WidgetHelpers.h"
#include "util/uVirtualTreeHelper.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Column indexes must match the order of `AddColumn` calls in `InitColumns`.
constexpr int kColNumber = 0;
// Holds the database id as text; empty for a row added but not yet stored.
constexpr int kColId = 1;
constexpr int kColTitle = 2;
constexpr int kColPrize = 3;
} // namespace

// `FormCreate` needs the table view created in `BuildControls`, so the order matters.
TfrmName::TfrmName(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmName"));
    setWindowTitle(QStringLiteral("设置名单"));
    BuildControls();
    FormCreate();
}

TfrmName::~TfrmName() = default;

void TfrmName::BuildControls() {
    resize(760, 540);

    grpNameList = new QGroupBox(QStringLiteral("已录入名单"), this);
    grpNameList->setObjectName(QStringLiteral("grpNameList"));
    vst = new QTableView(grpNameList);
    vst->setObjectName(QStringLiteral("vst"));
    auto* listLayout = new QVBoxLayout(grpNameList);
    listLayout->addWidget(vst);

    grpOperate = new QGroupBox(QStringLiteral("操作"), this);
    grpOperate->setObjectName(QStringLiteral("grpOperate"));
    grpOperate->setFixedWidth(150);
    auto* buttons = new QVBoxLayout(grpOperate);
    auto button = [&](const char* name, const QString& caption, const char* icon) {
        QPushButton* b =
            MakeIconButton(grpOperate, QLatin1String(name), caption, QLatin1String(icon));
        // No button becomes default by focus alone; Enter is routed by `eventFilter` instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnSearch = button("btnSearch", QStringLiteral("查找"), "search");
    btnAllName = button("btnAllName", QStringLiteral("全部名单"), "refresh");
    btnLucky = button("btnLucky", QStringLiteral("中奖名单"), "results");
    btnAdd = button("btnAdd", QStringLiteral("新增"), "add");
    btnDelete = button("btnDelete", QStringLiteral("删除"), "delete");
    btnClean = button("btnClean", QStringLiteral("清空全部名单"), "clean");
    btnCleanAllLucky = button("btnCleanAllLucky", QStringLiteral("清空中奖记录"), "clean");
    btnAutoCreate = button("btnAutoCreate", QStringLiteral("生成号码"), "generate");
    btnImport = button("btnImport", QStringLiteral("导入名单"), "import");
    btnExportAll = button("btnExportAll", QStringLiteral("导出全部名单"), "export");
    btnExportLucky = button("btnExportLucky", QStringLiteral("导出中奖名单"), "export");
    buttons->addStretch(1);
    btnAllName->setDefault(true); // Enter reloads every entry (see eventFilter)

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grpNameList, 1);
    layout->addWidget(grpOperate);

    auto wire = [this](QPushButton* b, void (TfrmName::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
    };
    wire(btnSearch, &TfrmName::btnSearchClick);
    wire(btnAllName, &TfrmName::btnAllNameClick);
    wire(btnLucky, &TfrmName::btnLuckyClick);
    wire(btnAdd, &TfrmName::btnAddClick);
    wire(btnDelete, &TfrmName::btnDeleteClick);
    wire(btnClean, &TfrmName::btnCleanClick);
    wire(btnCleanAllLucky, &TfrmName::btnCleanAllLuckyClick);
    wire(btnAutoCreate, &TfrmName::btnAutoCreateClick);
    wire(btnImport, &TfrmName::btnImportClick);
    wire(btnExportAll, &TfrmName::btnExportAllClick);
    wire(btnExportLucky, &TfrmName::btnExportLuckyClick);

    // The window sees keys before its controls (Esc, Enter).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TfrmName::FormCreate() {
    FAdapter = new TVirtualTreeAdapter(vst, true, this);
    // Editing requests are answered by `vstEditing`, and committed text goes to `vstNewText`.
    FAdapter->OnEditing = [this](int row, int column) { return vstEditing(row, column); };
    FAdapter->OnNewText = [this](int row, int column, const QString& text) {
        vstNewText(row, column, text);
    };
    connect(FAdapter, &TVirtualTreeAdapter::Clicked, this,
            [this] { RunUserAction([this] { vstClick(); }); });
    InitColumns();
}

void TfrmName::InitColumns() {
    FAdapter->ClearColumns();
    FAdapter->BeginUpdate();
    FAdapter->AddColumn(QStringLiteral("序号"), 70, true);
    FAdapter->AddColumn(QStringLiteral("id"), 30, false);
    FAdapter->AddColumn(QStringLiteral("抽奖显示内容(不能重复)"), 300, true);
    FAdapter->AddColumn(QStringLiteral("中奖奖项"), 150, true);
    FAdapter->EndUpdate();
}

// With `AWinnersOnly`, only names with a prize are listed, ordered by prize id; otherwise all
// names by id. The left join leaves the prize cell empty for names without one. The query runs
// before the grid is cleared, so a failing query leaves the old rows.
void TfrmName::LoadNameList(bool AWinnersOnly) {
    QStringList lines{
        QStringLiteral(" select n.id, n.Title as NameTitle, n.PicName, p.Title PrizeTitle "),
        QStringLiteral(" from tb_Name n "),
        QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id ")};
    if (AWinnersOnly)
        lines << QStringLiteral(" where n.PrizeID is not null ")
              << QStringLiteral(" order by p.id asc ");
    else
        lines << QStringLiteral(" order by n.id asc ");
    QueryResult r = QueryTable(JoinSqlLines(lines), kDatabaseFile);

    const QString fieldId = QStringLiteral("id");
    const QString fieldTitle = QStringLiteral("NameTitle");
    const QString fieldPrize = QStringLiteral("PrizeTitle");
    FAdapter->Clear();
    FAdapter->BeginUpdate();
    try {
        FAdapter->AddRows(r.RowCount());
        for (int row = 0; !r.Eof(); ++row, r.Next()) {
            FAdapter->SetCell(kColNumber, row, QString::number(row + 1));
            FAdapter->SetCell(kColId, row, r.FieldAsString(fieldId));
            FAdapter->SetCell(kColTitle, row, r.FieldAsString(fieldTitle));
            FAdapter->SetCell(kColPrize, row, r.FieldAsString(fieldPrize));
        }
    } catch (...) {
        // On failure the rows are cleared, the update is closed and the error rethrown, so no
        // half-filled rows remain.
        FAdapter->Clear();
        FAdapter->EndUpdate();
        throw;
    }
    FAdapter->EndUpdate();
    grpNameList->setTitle(QStringLiteral("已录入名单 - 共 ") +
                          QString::number(FAdapter->GetRowCount()) + QStringLiteral(" 个参选人"));
}

// Same as pressing the export-winners button, including reloading the grid with winners only.
void TfrmName::ExportWinners() {
    btnExportLuckyClick();
}

// Buttons ----------------------------------------------------------------

void TfrmName::btnSearchClick() {
    const std::optional<QString> text = Dialogs::InputQuery(QStringLiteral("请输入抽奖显示内容"),
                                                            QStringLiteral("关键字："), QString());
    // A cancelled dialog changes nothing.
    if (!text)
        return;
    FAdapter->SelectRow(FAdapter->FindRow(kColTitle, *text, true), true);
}

void TfrmName::btnAllNameClick() {
    LoadNameList(false);
}

void TfrmName::btnLuckyClick() {
    LoadNameList(true);
}

void TfrmName::btnAddClick() {
    // Stored once its text is typed (vstNewText); gone at the next load otherwise.
    FAdapter->AddRows(1);
    FAdapter->SelectLastRow();
}

void TfrmName::btnDeleteClick() {
    const int row = FAdapter->FocusedRow();
    // No focused row means nothing to delete.
    if (row < 0)
        return;
    const QString id = FAdapter->GetCell(kColId, row);
    const QString title = FAdapter->GetCell(kColTitle, row);
    if (!AskYesNo(QStringLiteral("删除后不能恢复，是否确定删除：") + title + QStringLiteral(" ？")))
        return;
    DeleteName(id); // an unstored row has no id: nothing to delete, the reload drops it
    LoadNameList(false);
}

// Both clear buttons act only after a yes answer and then reload the full list.
void TfrmName::btnCleanClick() {
    if (!AskYesNo(QStringLiteral("将清空全部名单，且不能恢复，是否继续清空？")))
        return;
    DeleteAllNames();
    LoadNameList(false);
}

void TfrmName::btnCleanAllLuckyClick() {
    if (!AskYesNo(QStringLiteral("将清空全部中奖记录，且不能恢复，是否继续清空？")))
        return;
    ClearAllWinners();
    LoadNameList(false);
}

void TfrmName::btnAutoCreateClick() {
    // Opens the number generator (modal) once that window exists.
}

void TfrmName::btnImportClick() {
    // Shows the import window (non-modal) once that window exists.
}

void TfrmName::btnExportAllClick() {
    ExportList(false, QStringLiteral("全部名单"));
}

void TfrmName::btnExportLuckyClick() {
    ExportList(true, QStringLiteral("中奖名单"));
}

// Reloads first, so the export holds the stored rows for the chosen filter; the file name is the
// prefix plus a yyyy-MM-dd_hhmmss timestamp.
void TfrmName::ExportList(bool AWinnersOnly, const QString& namePrefix) {
    LoadNameList(AWinnersOnly);
    ExportGridToText(FAdapter, namePrefix + QDateTime::currentDateTime().toString(
                                                QStringLiteral("yyyy-MM-dd_hhmmss")));
}

// Grid -------------------------------------------------------------------

void TfrmName::vstClick() {
    const int row = FAdapter->FocusedRow();
    const int column = FAdapter->FocusedColumn();
    // The number column is never offered; other columns are passed on, and only the title column
    // is accepted.
    if (row < 0 || column == kColNumber)
        return;
    FAdapter->EditCell(row, column); // vstEditing decides
}

bool TfrmName::vstEditing(int, int column) {
    return column == kColTitle;
}

void TfrmName::vstNewText(int row, int column, const QString& text) {
    if (column != kColTitle)
        return;
    // The existing check ignores ASCII letter case, so "abc" is refused when "ABC" is stored; the
    // database is left unchanged.
    if (NameExists(text)) {
        ShowError(QStringLiteral("抽奖名单已存在！"));
        return;
    }
    const QString id = FAdapter->GetCell(kColId, row);
    // An empty id means an unsaved row: insert it. Otherwise update by id; either way the grid is
    // reloaded.
    if (id.isEmpty()) {
        AddName(QuoteSql(text));
        LoadNameList(false);
        // The list is ordered by id ascending, so the newly inserted name is the last row.
        FAdapter->SelectLastRow(); // the new entry has the highest id
    } else {
        UpdateName(id, QuoteSql(text));
        LoadNameList(false);
    }
}

// Window -----------------------------------------------------------------

void TfrmName::FormShow() {
    LoadNameList(false);
}

// Returns whether the key was used; only Esc is handled.
bool TfrmName::FormKeyDown(int key) {
    if (key != Qt::Key_Escape)
        return false;
    close(); // hides; the window lives until the program ends
    return true;
}

bool TfrmName::eventFilter(QObject* watched, QEvent* event) {
    // While a cell is being edited, keys pass through unfiltered.
    if (event->type() == QEvent::KeyPress && !FAdapter->IsEditing()) {
        // While a cell is edited its editor keeps Enter (accept) and Esc (drop).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            RunUserAction([this, key] { FormKeyDown(key); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Like a dialog: a focused button takes Enter, elsewhere the default button.
            auto* focusedButton = qobject_cast<QPushButton*>(watched);
            (focusedButton ? focusedButton : btnAllName)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reached for keys that arrive at the window itself rather than through a filtered child.
void TfrmName::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnAllName->click();
        return;
    }
    bool used = false;
    RunUserAction([&] { used = FormKeyDown(event->key()); });
    if (!used)
        QWidget::keyPressEvent(event);
}

void TfrmName::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows the program makes itself count: those place the window and reload the list.
    if (event->spontaneous())
        return; // restored from the task bar: not a new show
    // Centred over the main window only the first time, so a later show keeps wherever the user
    // moved it.
    if (!FPlaced) {
        FPlaced = true;
        if (QWidget* main = frmMain) {
            QRect frame = frameGeometry();
            frame.moveCenter(main->frameGeometry().center());
            move(frame.topLeft());
        }
    }
    // Every such show reloads the list from the database.
    RunUserAction([this] { FormShow(); });
}

/*
 * Shows the store's prizes in draw order in a grid and lets the user add, edit, delete, reorder
 * and clear them, and set three draw options kept in the settings. Every button runs its handler
 * inside runStoreAction together with the text of what was not done. Handlers that change the
 * store then reload the grid through reloadAfterChange, so a reload that fails is reported as a
 * list not refreshed rather than as a failed change. Adding and editing go through the shared
 * PrizeEditDialog, run modally; its prizeSaved signal reloads the grid and shows the outcome.
 * Outcome texts appear in lblMsg and a three-second timer clears them; deleting or clearing
 * winners also emits winnersChanged.
 */
#include "ui/prizes/PrizeListDialog.h"

#include "core/settings/Settings.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"
#include "core/support/BidiText.h"
#include "ui/common/GridAdapter.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/prizes/PrizeEditDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace {

// These are cell indexes of a grid row and must match the column order set in initColumns: the id
// is in column 1, the title in column 2 and the sort value in column 8.
constexpr int kIdCell = 1;
constexpr int kTitleCell = 2;
constexpr int kSortCell = 8;
// The prize row proper is cells 0 to 8. kLimitCell follows right after it, so prizeRowAt, which
// reads kPrizeRowCells cells, hands the editor those nine and never the limit text.
constexpr int kPrizeRowCells = 9;
// Beside the prize row: who may win it ("仅限：市场部、研发部"; empty for all).
constexpr int kLimitCell = 9;
const QString kOptionNotSaved = QStringLiteral("无法写入配置文件，此设置未保存！");
const QString kListNotLoaded = QStringLiteral("奖项列表没有刷新");

// A sort value as the grid holds it; one that is no whole number (stored
// by another client) stops the move before anything changes.
qint64 sortValue(const QString& text) {
    // For example, "30" gives 30, while "3.0" or an empty text fails and throws, so the store is
    // never asked to move.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw AppError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    return value;
}

} // namespace

// With loadGrid false the grid starts empty, but the first non-spontaneous show still reloads it
// through showEvent.
PrizeListDialog::PrizeListDialog(Store& store, PrizeEditDialog* editor, QWidget* parent,
                                 bool loadGrid)
    : QDialog(parent), m_store(store), m_editor(editor) {
    setObjectName(QStringLiteral("frmPrize"));
    setWindowTitle(QStringLiteral("设置奖项"));
    // Resizable and maximisable, but never minimised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    buildControls();
    // The grid always shows the draw order: heading clicks change nothing.
    m_list = new GridAdapter(m_vst, false, this);
    // Rows are changed only through the editor, never in the grid itself.
    m_list->onEditing = [](int, int) { return false; };
    // A double-click edits the focused row, the same as the edit button, and reports a failure
    // with the same text.
    connect(m_list, &GridAdapter::doubleClicked, this, [this] {
        runStoreAction(QStringLiteral("奖项编辑窗口没有打开"), [this] { editSelectedPrize(); });
    });
    initColumns();
    // Setting the combo index from code does not fire activated, so reading the order writes
    // nothing back.
    loadDrawOptions();
    if (loadGrid)
        runStoreAction(kListNotLoaded, [this] { reloadGrid(); });
    // The timer is started while no message is showing, so its first tick clears the twelve
    // placeholder spaces that lblMsg was created with.
    m_autoHideTimer->start();
    // Without an editor, addPrize and editSelectedPrize return at once and no saved prize is ever
    // reported here.
    if (m_editor)
        connect(m_editor, &PrizeEditDialog::prizeSaved, this, [this](const QString& message) {
            // The prize is stored: the editor closes even if the list cannot be reloaded.
            runStoreAction(kListNotLoaded, [this] { reloadGrid(); });
            showMessage(message);
        });
}

PrizeListDialog::~PrizeListDialog() = default;

void PrizeListDialog::buildControls() {
    m_prizeSortCombo = new QComboBox(this);
    m_prizeSortCombo->setObjectName(QStringLiteral("cbbPrizeSort"));
    m_prizeSortCombo->setEditable(false);
    m_prizeSortCombo->addItem(QStringLiteral("从后面奖项开始抽奖（小奖 -> 大奖）"));
    m_prizeSortCombo->addItem(QStringLiteral("从前面奖项开始抽奖（大奖 -> 小奖）"));
    m_prizeSortCombo->setCurrentIndex(0);
    m_hidePrizeNameAndPicCheck =
        new QCheckBox(QStringLiteral("抽奖界面不显示奖品名称和奖品图片"), this);
    m_hidePrizeNameAndPicCheck->setObjectName(QStringLiteral("chkHidePrizeNameAndPic"));
    m_notAllowRepeatCheck =
        new QCheckBox(QStringLiteral("限制每人只能中奖一次（不允许重复中奖）"), this);
    m_notAllowRepeatCheck->setObjectName(QStringLiteral("chkNotAllowRepeat"));
    m_cleanLuckyButton =
        makeIconButton(this, QStringLiteral("btnCleanLucky"), QStringLiteral("只清空全部中奖记录"),
                       QStringLiteral("clean"));
    m_cleanAllButton =
        makeIconButton(this, QStringLiteral("btnCleanAll"),
                       QStringLiteral("清空全部奖项和中奖记录"), QStringLiteral("clean"));

    m_vst = new QTableView(this);
    m_vst->setObjectName(QStringLiteral("vst"));

    m_msgLabel = redLabel(this, "lblMsg", QString(12, QLatin1Char(' ')));
    m_refreshButton = makeIconButton(this, QStringLiteral("btnRefresh"), QStringLiteral("刷新"),
                                     QStringLiteral("refresh"));
    m_refreshButton->setDefault(true);
    m_addButton = makeIconButton(this, QStringLiteral("btnAdd"), QStringLiteral("增加"),
                                 QStringLiteral("add"));
    m_editButton = makeIconButton(this, QStringLiteral("btnEdit"), QStringLiteral("修改"),
                                  QStringLiteral("edit"));
    m_deleteButton = makeIconButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除"),
                                    QStringLiteral("delete"));
    m_moveUpButton = makeIconButton(this, QStringLiteral("btnMoveUp"), QStringLiteral("上移"),
                                    QStringLiteral("up"));
    m_moveDownButton = makeIconButton(this, QStringLiteral("btnMoveDown"), QStringLiteral("下移"),
                                      QStringLiteral("down"));

    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(new QLabel(QStringLiteral("设置抽奖顺序："), this));
    sortRow->addWidget(m_prizeSortCombo);
    sortRow->addStretch();
    auto* options = new QVBoxLayout;
    options->addLayout(sortRow);
    options->addWidget(m_hidePrizeNameAndPicCheck);
    options->addWidget(m_notAllowRepeatCheck);
    auto* cleaning = new QVBoxLayout;
    cleaning->addWidget(m_cleanLuckyButton);
    cleaning->addWidget(m_cleanAllButton);
    auto* top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addLayout(cleaning);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_msgLabel, 1);
    for (QPushButton* b : {m_refreshButton, m_addButton, m_editButton, m_deleteButton,
                           m_moveUpButton, m_moveDownButton})
        bottom->addWidget(b);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(new QLabel(QStringLiteral("已设置的奖项（请按奖品大小从上到下排序）"), this));
    root->addWidget(m_vst, 1);
    root->addLayout(bottom);
    resize(860, 560);

    m_autoHideTimer = new QTimer(this);
    m_autoHideTimer->setObjectName(QStringLiteral("tmrAutoHide"));
    // The timer ticks once after 3000 ms; hideMessage stops it there, so it does not go on firing.
    m_autoHideTimer->setInterval(3000);
    connect(m_autoHideTimer, &QTimer::timeout, this, &PrizeListDialog::hideMessage);

    // Only the user's choice writes the order; selecting it from code does not.
    connect(m_prizeSortCombo, &QComboBox::activated, this, &PrizeListDialog::storeOrder);
    // A box changed from code counts as clicked, like a click by the user.
    connect(m_notAllowRepeatCheck, &QCheckBox::toggled, this, &PrizeListDialog::storeNoRepeat);
    connect(m_hidePrizeNameAndPicCheck, &QCheckBox::toggled, this,
            &PrizeListDialog::storeHidePrize);
    // An action the data file refuses is told in one box, saying what was not done.
    auto action = [this](void (PrizeListDialog::*handler)(), const char16_t* notDone) {
        // The handler is a pointer to member and the text a string literal with static storage, so
        // the returned slot keeps nothing that can go out of scope; each click converts the text
        // afresh.
        return [this, handler, notDone] {
            runStoreAction(QString::fromUtf16(notDone), [this, handler] { (this->*handler)(); });
        };
    };
    connect(m_addButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::addPrize, u"奖项编辑窗口没有打开"));
    connect(m_editButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::editSelectedPrize, u"奖项编辑窗口没有打开"));
    connect(m_deleteButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::deleteSelectedPrize, u"奖项没有删除"));
    connect(m_moveUpButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::moveSelectedUp, u"奖项没有上移"));
    connect(m_moveDownButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::moveSelectedDown, u"奖项没有下移"));
    connect(m_refreshButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::refresh, u"奖项列表没有刷新"));
    connect(m_cleanLuckyButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::clearWinners, u"中奖记录没有清空"));
    connect(m_cleanAllButton, &QPushButton::clicked, this,
            action(&PrizeListDialog::clearEverything, u"奖项和中奖记录没有清空"));

    // Esc must close the window whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The grid has ten columns: the nine prize cells plus the limit column. Their order must match the
// cells array in reloadGrid and the cell constants above.
void PrizeListDialog::initColumns() {
    m_list->clearColumns();
    m_list->beginUpdate();
    m_list->addColumn(QStringLiteral("序号"), 70, true);
    m_list->addColumn(QStringLiteral("id"), 30, false);
    m_list->addColumn(QStringLiteral("奖项名称"), 140, true);
    m_list->addColumn(QStringLiteral("中奖名额"), 80, true);
    m_list->addColumn(QStringLiteral("每次抽取"), 80, true);
    m_list->addColumn(QStringLiteral("已抽取"), 80, true);
    m_list->addColumn(QStringLiteral("奖品名称"), 150, true);
    m_list->addColumn(QStringLiteral("奖品图片"), 150, true);
    m_list->addColumn(QStringLiteral("排序"), 45, false);
    m_list->addColumn(QStringLiteral("参与部门"), 200, true);
    m_list->endUpdate();
}

void PrizeListDialog::loadDrawOptions() {
    using Settings::Reader;
    // The stored text is lowercased before the compare, so "DESC" also selects entry 0; any other
    // value selects entry 1.
    const QString order = asciiLower(Settings::readText(Settings::PrizeSort, Reader::PrizeList));
    m_prizeSortCombo->setCurrentIndex(order == QStringLiteral("desc") ? 0 : 1);
    m_notAllowRepeatCheck->setChecked(
        Settings::readBool(Settings::NotAllowRepeat, Reader::PrizeList));
    m_hidePrizeNameAndPicCheck->setChecked(
        Settings::readBool(Settings::HidePrizeNameAndPic, Reader::PrizeList));
}

void PrizeListDialog::storeOrder() {
    // Entry 0 is stored as "desc" and entry 1 as "asc", the same mapping that loadDrawOptions
    // reads back.
    if (!Settings::writeText(Settings::PrizeSort, m_prizeSortCombo->currentIndex() == 0
                                                      ? QStringLiteral("desc")
                                                      : QStringLiteral("asc")))
        showMessage(kOptionNotSaved);
}

void PrizeListDialog::storeNoRepeat() {
    // The proof of an open verifiable draw says each person wins once.
    if (!m_notAllowRepeatCheck->isChecked() && m_store.commitmentOpen()) {
        // Blocking toggled keeps the re-tick from calling this method again and writing the
        // setting, so the stored value stays as it was.
        const QSignalBlocker keep(m_notAllowRepeatCheck);
        m_notAllowRepeatCheck->setChecked(true);
        showError(QStringLiteral("公证抽奖进行中，“限制每人只能中奖一次”不能取消。"
                                 "请先在抽奖界面的右键菜单中选择“公布抽奖证明…”。"));
        return;
    }
    if (!Settings::writeBool(Settings::NotAllowRepeat, m_notAllowRepeatCheck->isChecked()))
        showMessage(kOptionNotSaved);
}

void PrizeListDialog::storeHidePrize() {
    if (!Settings::writeBool(Settings::HidePrizeNameAndPic,
                             m_hidePrizeNameAndPicCheck->isChecked()))
        showMessage(kOptionNotSaved);
}

bool PrizeListDialog::closeOnEscape(int key) {
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool PrizeListDialog::eventFilter(QObject* watched, QEvent* event) {
    // Other keys and events go on to the base filter, so the watched widget still receives them.
    if (event->type() == QEvent::KeyPress && closeOnEscape(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The window is hidden, not closed, between showings, and a draw goes on
// meanwhile: every showing reads the prizes afresh ("已抽取" above all).
void PrizeListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events, which the window system sends rather than a show() from code, do
    // not reload the grid.
    if (!event->spontaneous())
        runStoreAction(kListNotLoaded, [this] { reloadKeepingFocus(); });
}

// The change is stored: a list that cannot be read now is told as such, not
// as a change that failed.
void PrizeListDialog::reloadAfterChange() {
    runStoreAction(kListNotLoaded, [this] { reloadGrid(); });
}

void PrizeListDialog::reloadKeepingFocus() {
    // The id, not the row number, identifies the prize, because after the reload the focused prize
    // may stand on another row. For example, if the focused row 2 holds id "17" and the reloaded
    // grid has "17" in row 0, row 0 is selected.
    const int row = m_list->focusedRow();
    const QString id = row >= 0 ? m_list->cell(kIdCell, row) : QString();
    reloadGrid();
    // When no row had focus, or the prize is gone after the reload, nothing is selected here.
    if (id.isEmpty())
        return;
    for (int n = 0; n < m_list->rowCount(); ++n) {
        if (m_list->cell(kIdCell, n) == id) {
            m_list->selectRow(n, true);
            return;
        }
    }
}

void PrizeListDialog::showMessage(const QString& text) {
    m_msgLabel->setText(text);
    // Restarting the timer gives the latest message its full three seconds, even if an earlier
    // message was still showing.
    m_autoHideTimer->start();
}

void PrizeListDialog::hideMessage() {
    m_msgLabel->clear();
    m_autoHideTimer->stop();
}

void PrizeListDialog::reloadGrid() {
    // Queried first: a failing query leaves the grid as it was.
    const QList<Prize> prizes = m_store.prizes();
    m_list->clear();
    m_list->beginUpdate();
    m_list->addRows(int(prizes.size()));
    for (int n = 0; n < prizes.size(); ++n) {
        const Prize& p = prizes[n];
        // Cell 0 is the position shown to the user, counting from 1: the first prize gets "1"
        // whatever its id. The sort value in cell 8 is what the moves pass to the store.
        const QString cells[] = {QString::number(n + 1),
                                 QString::number(p.id),
                                 p.title,
                                 p.allNum,
                                 p.perNum,
                                 p.hadNum,
                                 p.prizeTitle,
                                 p.picName,
                                 p.sort};
        for (int i = 0; i < kPrizeRowCells; ++i)
            m_list->setCell(i, n, cells[i]);
        m_list->setCell(kLimitCell, n, p.limitText());
    }
    m_list->endUpdate();
}

QStringList PrizeListDialog::prizeRowAt(int row) const {
    QStringList cells;
    for (int i = 0; i < kPrizeRowCells; ++i)
        cells << m_list->cell(i, row);
    return cells;
}

void PrizeListDialog::addPrize() {
    if (!m_editor)
        return;
    m_editor->startAdding();
    // exec runs the editor modally. The grid is reloaded through the prizeSaved signal, not here.
    m_editor->exec();
}

void PrizeListDialog::editSelectedPrize() {
    const int row = m_list->focusedRow();
    if (row < 0 || !m_editor)
        return;
    // The editor is filled from the nine cells of the focused row, not by reading the prize from
    // the store.
    m_editor->startEditing(prizeRowAt(row));
    m_editor->exec();
}

void PrizeListDialog::deleteSelectedPrize() {
    const int row = m_list->focusedRow();
    if (row < 0)
        return;
    const QString id = m_list->cell(kIdCell, row);
    const QString title = m_list->cell(kTitleCell, row);
    if (!askYesNoDefaultNo(
            QStringLiteral("删除奖项的同时删除该奖项的中奖记录，且不能恢复，是否确定删除：") +
            isolateText(title) + QStringLiteral(" ？")))
        return;
    // A row that was never stored has nothing to delete.
    const std::optional<qint64> stored = parseId(id);
    // A row with no stored id counts as deleted: the success text, the reload and winnersChanged
    // all follow, just as after a stored delete. A refused delete leaves the grid as it is.
    if (!stored ||
        reportStoreResult(QStringLiteral("奖项没有删除"), m_store.deletePrizeAndWinners(*stored))) {
        showMessage(QStringLiteral("删除成功！"));
        reloadAfterChange();
        Q_EMIT winnersChanged();
    } else {
        showMessage(QStringLiteral("删除失败！"));
    }
}

void PrizeListDialog::moveSelectedUp() {
    const int row = m_list->focusedRow();
    if (row < 0)
        return;
    // A row whose id does not parse skips the store entirely and only reloads and reselects.
    if (const std::optional<qint64> id = parseId(m_list->cell(kIdCell, row))) {
        // A refused move changed nothing: one box, and the grid stays as it is.
        if (!reportStoreResult(QStringLiteral("奖项没有上移"),
                               m_store.movePrizeUp(*id, sortValue(m_list->cell(kSortCell, row)))))
            return;
    }
    // The grid is reloaded first and then selected, because the moved prize now sits one row
    // higher. For example, moving row 3 up selects row 2, while moving row 0 up selects nothing,
    // since there is no row -1.
    reloadAfterChange();
    if (row - 1 >= 0)
        m_list->selectRow(row - 1, true);
}

void PrizeListDialog::moveSelectedDown() {
    const int row = m_list->focusedRow();
    if (row < 0)
        return;
    if (const std::optional<qint64> id = parseId(m_list->cell(kIdCell, row))) {
        if (!reportStoreResult(QStringLiteral("奖项没有下移"),
                               m_store.movePrizeDown(*id, sortValue(m_list->cell(kSortCell, row)))))
            return;
    }
    reloadAfterChange();
    // The bound is checked against the reloaded grid, so moving the last row down selects nothing.
    if (row + 1 < m_list->rowCount())
        m_list->selectRow(row + 1, true);
}

void PrizeListDialog::refresh() {
    // Unlike the other handlers, refresh does not use reloadAfterChange: a failing reload is
    // reported as the refresh that was not done, and the success text is reached only after
    // reloadGrid returns.
    reloadGrid();
    showMessage(QStringLiteral("刷新成功！"));
}

void PrizeListDialog::clearWinners() {
    if (!askYesNoDefaultNo(QStringLiteral("将清空全部中奖记录，且不能恢复，是否继续清空？")))
        return;
    // Only an accepted clearing reloads the grid and emits winnersChanged; on a refusal only the
    // short failure text is added in lblMsg.
    if (reportStoreResult(QStringLiteral("中奖记录没有清空"),
                          m_store.clearAllWinners(WinnersClearing::ClearWinners))) {
        showMessage(QStringLiteral("清空成功！"));
        reloadAfterChange();
        Q_EMIT winnersChanged();
    } else {
        showMessage(QStringLiteral("清空失败！"));
    }
}

void PrizeListDialog::clearEverything() {
    if (!askYesNoDefaultNo(QStringLiteral("将清空全部奖项和中奖记录，且不能恢复，是否继续清空？")))
        return;
    // This follows the same pattern as clearWinners, with deleteAllPrizesAndWinners removing the
    // prizes as well as their winners.
    if (reportStoreResult(QStringLiteral("奖项和中奖记录没有清空"),
                          m_store.deleteAllPrizesAndWinners())) {
        showMessage(QStringLiteral("清空成功！"));
        reloadAfterChange();
        Q_EMIT winnersChanged();
    } else {
        showMessage(QStringLiteral("清空失败！"));
    }
}

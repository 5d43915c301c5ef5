/*
 * Runs the participant list window: a grid driven by GridAdapter whose rows come from
 * ParticipantRows, which reads entries by id from the store, beside a column of buttons for
 * finding, adding, deleting, voiding and clearing winners, photos, import, number generation and
 * export. loadNameList is the hub: almost every change ends by reloading the id list, and
 * m_loading and m_reading keep a click made during a long read from starting another. Cell edits
 * pass through GridAdapter's onEditing to canEdit and its onNewText to storeEditedText.
 * storeEditedText adds or renames on the title column and sends other columns to storeDetail.
 * Changes to winners emit winnersChanged; import and number generation are requested by signals.
 */
#include "ui/names/NameListWindow.h"

#include "core/draw/QuotaHeadings.h"
#include "core/names/ColumnImport.h"
#include "core/names/PhotoFolder.h"
#include "core/names/Tickets.h"
#include "core/settings/Settings.h"
#include "core/store/Store.h"
#include "core/support/AsciiText.h"
#include "core/support/BidiText.h"
#include "ui/common/Dialogs.h"
#include "ui/common/EventPump.h"
#include "ui/common/GridAdapter.h"
#include "ui/common/ListExport.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/names/ParticipantRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>

namespace {
// Column indices are taken from ParticipantRows; initColumns adds its headings in this same order,
// number to photo.
constexpr int kColNumber = ParticipantRows::Number;
constexpr int kColId = ParticipantRows::Id;
constexpr int kColTitle = ParticipantRows::Title;
constexpr int kColPrize = ParticipantRows::Prize;
constexpr int kColGroup = ParticipantRows::Group;
constexpr int kColTickets = ParticipantRows::Tickets;
constexpr int kColPhoto = ParticipantRows::Photo;
} // namespace

NameListWindow::NameListWindow(Store& store, QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(store) {
    setObjectName(QStringLiteral("frmName"));
    setWindowTitle(QStringLiteral("设置名单"));
    buildControls();
    // The grid is found by its object name, so buildControls must have created it first.
    m_list = new GridAdapter(findChild<QTableView*>(QStringLiteral("vst")), true, this);
    m_list->onEditing = [this](int row, int column) { return canEdit(row, column); };
    m_list->onNewText = [this](int row, int column, const QString& text) {
        storeEditedText(row, column, text);
    };
    connect(m_list, &GridAdapter::clicked, this,
            [this] { runUserAction([this] { editClickedCell(); }); });
    initColumns();
}

NameListWindow::~NameListWindow() = default;

void NameListWindow::buildControls() {
    // Wide enough for every column (department, tickets and photo beside the
    // text) where the screen has the room.
    const QScreen* shown = screen();
    // Takes 90% of the screen width, clamped to 760–1080. Example: a 1920-wide screen gives 1728,
    // clamped to 1080; an 800-wide screen gives 720, raised to 760; no screen gives 760.
    const int room = shown ? shown->availableGeometry().width() * 9 / 10 : 760;
    resize(std::clamp(room, 760, 1080), 540);

    m_listGroup = new QGroupBox(QStringLiteral("已录入名单"), this);
    m_listGroup->setObjectName(QStringLiteral("grpNameList"));
    auto* vst = new QTableView(m_listGroup);
    vst->setObjectName(QStringLiteral("vst"));
    auto* listLayout = new QVBoxLayout(m_listGroup);
    listLayout->addWidget(vst);

    auto* grpOperate = new QGroupBox(QStringLiteral("操作"), this);
    grpOperate->setObjectName(QStringLiteral("grpOperate"));
    grpOperate->setFixedWidth(150);
    auto* buttons = new QVBoxLayout(grpOperate);
    // Every button runs its action through runUserAction and has auto-default off, so Enter falls
    // to the default button.
    auto button = [&](const char* name, const QString& caption, const char* icon,
                      std::function<void()> action) {
        QPushButton* b =
            makeIconButton(grpOperate, QLatin1String(name), caption, QLatin1String(icon));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [action] { runUserAction(action); });
        return b;
    };
    button("btnSearch", QStringLiteral("查找"), "search", [this] { search(); });
    m_allNames = button("btnAllName", QStringLiteral("全部名单"), "refresh",
                        [this] { loadNameList(false); });
    button("btnLucky", QStringLiteral("中奖名单"), "results", [this] { loadNameList(true); });
    button("btnVoidLucky", QStringLiteral("作废重抽"), "restart", [this] { voidSelectedWinner(); });
    button("btnAdd", QStringLiteral("新增"), "add", [this] { addRow(); });
    button("btnDelete", QStringLiteral("删除"), "delete", [this] { deleteSelected(); });
    button("btnPhoto", QStringLiteral("选择照片…"), "import", [this] { choosePhoto(); });
    button("btnClean", QStringLiteral("清空全部名单"), "clean", [this] { deleteAll(); });
    button("btnCleanAllLucky", QStringLiteral("清空中奖记录"), "clean", [this] { clearWinners(); });
    button("btnAutoCreate", QStringLiteral("生成号码"), "generate",
           [this] { Q_EMIT generatorWanted(); });
    button("btnImport", QStringLiteral("导入名单"), "import", [this] { Q_EMIT importWanted(); });
    button("btnExportAll", QStringLiteral("导出全部名单"), "export",
           [this] { exportList(false, QStringLiteral("全部名单")); });
    button("btnExportLucky", QStringLiteral("导出中奖名单"), "export", [this] { exportWinners(); });
    buttons->addStretch(1);
    m_allNames->setDefault(true); // Enter reloads every entry (see eventFilter)

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_listGroup, 1);
    layout->addWidget(grpOperate);

    // The window sees keys before its controls (Esc, Enter).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void NameListWindow::initColumns() {
    // Cleared first so the grid never ends up with doubled columns.
    m_list->clearColumns();
    m_list->beginUpdate();
    m_list->addColumn(QStringLiteral("序号"), 70, true);
    m_list->addColumn(QStringLiteral("id"), 30, false);
    m_list->addColumn(QStringLiteral("抽奖显示内容(不能重复)"), 300, true);
    m_list->addColumn(QStringLiteral("中奖奖项"), 150, true);
    m_list->addColumn(QStringLiteral("部门"), 120, true);
    m_list->addColumn(QStringLiteral("抽奖券数"), 70, true);
    m_list->addColumn(QStringLiteral("照片"), 120, true);
    m_list->endUpdate();
}

void NameListWindow::loadNameList(bool winnersOnly) {
    if (m_loading || m_reading)
        return; // a click while a long list loads starts nothing
    m_loading = true;
    // A long list takes a while: the window says so and takes no input
    // until the list stands, but keeps repainting.
    setEnabled(false);
    const QString title = m_listGroup->title();
    // If anything throws before the list stands, the guard restores the old title, re-enables the
    // window and clears m_loading. On success it is dismissed and the same steps run by hand, with
    // the count as the title.
    auto done = qScopeGuard([this, title] {
        m_listGroup->setTitle(title); // a load that failed leaves the list as it was
        setEnabled(true);
        m_loading = false;
    });
    m_listGroup->setTitle(QStringLiteral("已录入名单 - 正在读取…"));
    QCoreApplication::processEvents();
    // Only the ids: the rows are read as they are shown.
    std::vector<qint64> ids =
        m_store.participantIds(winnersOnly, [pump = EventPump()]() mutable { pump(); });
    m_winnersOnly = winnersOnly;
    m_list->clear();
    m_list->beginUpdate();
    // showReading is called back whenever the row source reads the whole list, e.g. to sort or
    // find.
    auto rows = std::make_unique<ParticipantRows>(
        m_store, std::move(ids), [this](bool reading) { showReading(reading); },
        [pump = EventPump()]() mutable { pump(); });
    // Winners of a quota per department stand under the quota's one heading,
    // as in the results; the column widens to show it whole.
    if (winnersOnly) {
        const QHash<qint64, QString> headings =
            QuotaHeadings::mergedTitles(QuotaHeadings::withWinners(m_store.prizes()));
        QTableView* grid = m_list->grid();
        const QFontMetrics metrics(grid->font());
        int wide = grid->columnWidth(kColPrize);
        // Each heading needs its text width plus 16 pixels, capped at 420, and the column never
        // narrows. Example: a 300-pixel heading needs 316; a 500-pixel heading gets 420.
        for (const QString& heading : headings)
            wide = std::max(wide, std::min(metrics.horizontalAdvance(heading) + 16, 420));
        grid->setColumnWidth(kColPrize, wide);
        rows->setPrizeHeadings(headings);
    }
    // The raw pointer is taken before ownership moves into the grid. It stays valid only until the
    // next setRowSource.
    m_rows = rows.get();
    m_list->setRowSource(std::move(rows));
    m_list->endUpdate();
    done.dismiss();
    setEnabled(true);
    m_loading = false;
    m_listGroup->setTitle(countTitle());
}

QString NameListWindow::countTitle() const {
    return QStringLiteral("已录入名单 - 共 ") + QString::number(m_list->rowCount()) +
           QStringLiteral(" 个参选人");
}

void NameListWindow::showReading(bool reading) {
    // A sort or find reads the whole list: no input meanwhile, the screen repaints.
    m_reading = reading;
    setEnabled(!reading);
    m_listGroup->setTitle(reading ? QStringLiteral("已录入名单 - 正在读取…") : countTitle());
}

QString NameListWindow::prizeName(const Winner& won) {
    // A prize deleted by another client leaves only its id to name it.
    return won.prizeTitle.isEmpty() ? QStringLiteral("奖项 ") + QString::number(won.prizeId)
                                    : won.prizeTitle;
}

void NameListWindow::exportWinners() {
    exportList(true, QStringLiteral("中奖名单"));
}

// Buttons ----------------------------------------------------------------

void NameListWindow::search() {
    // The keyword is lowercased with asciiLower before the search. The last matching row is
    // selected, and -1 is passed when no list has been loaded.
    const std::optional<QString> text = Dialogs::inputQuery(QStringLiteral("请输入抽奖显示内容"),
                                                            QStringLiteral("关键字："), QString());
    if (!text)
        return;
    // By text or by group (部门), in one reading of the list.
    m_list->selectRow(m_rows ? m_rows->findLastByTitleOrGroup(asciiLower(*text)) : -1, true);
}

void NameListWindow::addRow() {
    // Stored once its text is typed (storeEditedText); gone at the next load otherwise.
    m_list->addRows(1);
    m_list->selectLastRow();
}

void NameListWindow::deleteSelected() {
    const int row = m_list->focusedRow();
    if (row < 0)
        return;
    // A row added by addRow and never stored has an empty id cell, so parseId returns nothing.
    const std::optional<qint64> id = parseId(m_list->cell(kColId, row));
    const QString title = m_list->cell(kColTitle, row);
    // An unstored row has no id: nothing to delete, the reload drops it.
    const std::optional<Winner> won = id ? m_store.winner(*id) : std::nullopt;
    // Not a winner, or never stored: one plain question. An unstored row is only dropped by the
    // reload.
    if (!won) {
        if (!askYesNoDefaultNo(QStringLiteral("删除后不能恢复，是否确定删除：") +
                               isolateText(title) + QStringLiteral(" ？")))
            return;
        // No winner: the draw screen has nothing to change.
        if (id)
            reportStoreResult(QStringLiteral("参选人没有删除"), m_store.deleteName(*id));
        loadNameList(false);
        return;
    }
    // Deleting a winner frees the place like a void: the question says so
    // and the draw log keeps the deletion.
    if (!askYesNoDefaultNo(QStringLiteral("删除后不能恢复，是否确定删除：") +
                           isolateText(won->title) + QStringLiteral(" ？\r注意：“") +
                           isolateText(won->title) + QStringLiteral("”已中奖（") +
                           isolateText(prizeName(*won)) +
                           QStringLiteral("），删除后该中奖记录作废、名额空出，"
                                          "抽奖记录中会记下这次删除。")))
        return;
    // The prize id passed is the one the store reported just now, not the one the grid shows.
    const bool deleted = reportStoreResult(QStringLiteral("中奖者没有删除"),
                                           m_store.deleteWinner(*id, won->prizeId));
    // Reloads whether or not the deletion succeeded; winnersChanged follows only on success.
    loadNameList(false);
    if (deleted)
        Q_EMIT winnersChanged();
}

void NameListWindow::deleteAll() {
    if (!askYesNoDefaultNo(QStringLiteral("将清空全部名单，且不能恢复，是否继续清空？")))
        return;
    // winnersChanged is sent only when the store reports success; the list reloads either way.
    if (reportStoreResult(QStringLiteral("名单没有清空"), m_store.deleteAllNames()))
        Q_EMIT winnersChanged();
    loadNameList(false);
}

void NameListWindow::clearWinners() {
    if (!askYesNoDefaultNo(QStringLiteral("将清空全部中奖记录，且不能恢复，是否继续清空？")))
        return;
    if (reportStoreResult(QStringLiteral("中奖记录没有清空"),
                          m_store.clearAllWinners(WinnersClearing::ClearWinners)))
        Q_EMIT winnersChanged();
    loadNameList(false);
}

void NameListWindow::voidSelectedWinner() {
    const int row = m_list->focusedRow();
    if (row < 0)
        return;
    const std::optional<qint64> id = parseId(m_list->cell(kColId, row));
    if (!id)
        return; // a row never stored has won nothing
    const QString rolling =
        QStringLiteral("正在抽奖，请先在抽奖界面按空格键停止本轮抽奖，再作废重抽。");
    // m_drawRolling is checked before the store is asked and again after the question, because the
    // question leaves time for a round to start.
    if (m_drawRolling) {
        showError(rolling);
        return;
    }
    if (!m_store.canVoid()) {
        showError(QStringLiteral("数据库中无法记录作废，不能作废重抽。"));
        return;
    }
    // The prize as the database has it now, which the list may no longer show.
    const std::optional<Winner> won = m_store.winner(*id);
    if (!won) {
        showError(QStringLiteral("“") + m_list->cell(kColTitle, row) +
                  QStringLiteral("”没有中奖，不能作废。"));
        loadNameList(m_winnersOnly);
        return;
    }
    const QString prize = prizeName(*won);
    if (!askYesNoDefaultNo(QStringLiteral("确定作废“") + isolateText(won->title) +
                           QStringLiteral("”的中奖资格（") + isolateText(prize) +
                           QStringLiteral("）并重新抽取该名额吗？")))
        return;
    if (m_drawRolling) { // a round may have started while the question was open
        showError(rolling);
        return;
    }
    QString error;
    // Voided reloads and tells the draw. Every other outcome shows its message, then reloads so
    // the grid matches the store.
    switch (m_store.voidWinner(*id, won->prizeId, &error)) {
    case VoidOutcome::Voided:
        loadNameList(m_winnersOnly);
        Q_EMIT winnersChanged();
        return;
    case VoidOutcome::NotAWinner:
        showError(QStringLiteral("“") + won->title +
                  QStringLiteral("”已不是该奖项的中奖者，未作废。"));
        break;
    case VoidOutcome::Unavailable:
        showError(QStringLiteral("数据库中无法记录作废，不能作废重抽。"));
        break;
    case VoidOutcome::Failed:
        showStoreError(QStringLiteral("作废没有完成"), error);
        break;
    }
    loadNameList(m_winnersOnly);
}

void NameListWindow::exportList(bool winnersOnly, const QString& namePrefix) {
    // Loads the chosen set first, so the grid holds exactly what is written. The file name is the
    // prefix followed by the current time as yyyy-MM-dd_hhmmss.
    loadNameList(winnersOnly);
    // Writing a million rows takes seconds: the screen repaints meanwhile
    // and this window takes no input.
    const QString name =
        namePrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    // showReading(true) runs only at the first pump call. The guard undoes it only if it ran, so
    // an export too short to pump leaves the window as it was.
    bool writing = false;
    auto done = qScopeGuard([this, &writing] {
        if (writing)
            showReading(false);
    });
    exportGridToText(m_list, name, Settings::exportCodec(),
                     [this, &writing, pump = EventPump()]() mutable {
                         if (!writing) {
                             writing = true;
                             showReading(true);
                         }
                         pump();
                     });
}

// Grid -------------------------------------------------------------------

void NameListWindow::editClickedCell() {
    const int row = m_list->focusedRow();
    const int column = m_list->focusedColumn();
    // The number column is never edited. For every other column the editor opens only if canEdit
    // agrees.
    if (row < 0 || column == kColNumber)
        return;
    m_list->editCell(row, column); // onEditing decides
}

bool NameListWindow::canEdit(int row, int column) const {
    // The title is always editable. Group and tickets need a stored id and hasNameDetails, and the
    // photo needs only a stored id. Number, id and prize are never editable.
    if (column == kColTitle)
        return true;
    if (column != kColGroup && column != kColTickets && column != kColPhoto)
        return false;
    // A row's group, tickets and photo follow its text: a row not stored yet has none.
    if (!parseId(m_list->cell(kColId, row)))
        return false;
    return column == kColPhoto || m_store.hasNameDetails();
}

void NameListWindow::reloadAt(qint64 id) {
    loadNameList(false);
    if (m_rows)
        m_list->selectRow(m_rows->rowOfId(id), true);
}

void NameListWindow::storeDetail(qint64 id, int column, const QString& text) {
    if (column == kColTickets) {
        // Anything Tickets::parse rejects stops here with no store call and no reload.
        const std::optional<int> tickets = Tickets::parse(text);
        if (!tickets) {
            showError(QStringLiteral("抽奖券数必须是 1 到 1000 的整数！"));
            return;
        }
        reportStoreResult(QStringLiteral("抽奖券数没有修改"),
                          m_store.updateNameTickets(id, *tickets));
    } else if (column == kColGroup) {
        // Blanks are trimmed before checking for control characters, and the group is stored
        // without them.
        const QString group = trimBlanks(text);
        if (ColumnImport::hasControlCharacters(group)) {
            showError(QStringLiteral("部门不能含有控制字符！"));
            return;
        }
        reportStoreResult(QStringLiteral("部门没有修改"), m_store.updateNameGroup(id, group));
    } else if (column == kColPhoto) {
        const QString name = trimBlanks(text);
        // An empty name clears the photo. Any other name must already be a file in the photo
        // folder.
        if (!name.isEmpty() && PhotoFolder::fileFor(name).isEmpty()) {
            showError(QStringLiteral("“人员照片”文件夹中没有照片文件“") + isolateText(name) +
                      QStringLiteral("”！请填写该文件夹中的文件名，或用“选择照片…”。"));
            return;
        }
        reportStoreResult(QStringLiteral("照片没有修改"), m_store.updateNamePhoto(id, name));
    }
    // Runs after any store attempt, whatever its result, and reselects the edited entry by id.
    reloadAt(id);
}

void NameListWindow::choosePhoto() {
    const int row = m_list->focusedRow();
    const std::optional<qint64> id = row < 0 ? std::nullopt : parseId(m_list->cell(kColId, row));
    if (!id) {
        showError(QStringLiteral("请先选中一个已保存的参选人。"));
        return;
    }
    const QString chosen = Dialogs::askOpenFileName(
        QStringLiteral("选择照片"),
        QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.webp);;所有文件 (*)"));
    if (chosen.isEmpty())
        return;
    // copyIn returns an empty text on success and the reason otherwise.
    if (const QString why = PhotoFolder::copyIn(chosen); !why.isEmpty()) {
        showError(QStringLiteral("照片没有复制到“人员照片”文件夹：") + why);
        return;
    }
    // Only the file name is stored; the copy now sits in the photo folder.
    reportStoreResult(QStringLiteral("照片没有修改"),
                      m_store.updateNamePhoto(*id, QFileInfo(chosen).fileName()));
    reloadAt(*id);
}

void NameListWindow::storeEditedText(int row, int column, const QString& text) {
    if (column != kColTitle) {
        if (const std::optional<qint64> id = parseId(m_list->cell(kColId, row)))
            storeDetail(*id, column, text);
        return;
    }
    // A text already in the store is refused before either adding or renaming.
    if (m_store.nameExists(text)) {
        showError(QStringLiteral("抽奖名单已存在！"));
        return;
    }
    const QString idText = m_list->cell(kColId, row);
    // An empty id cell marks a row made by addRow, so the text is added as a new entry.
    if (idText.isEmpty()) {
        reportStoreResult(QStringLiteral("参选人没有添加"), m_store.addName(text));
        loadNameList(false);
        m_list->selectLastRow(); // the new entry has the highest id
    } else if (const std::optional<qint64> id = parseId(idText)) {
        reportStoreResult(QStringLiteral("参选人没有修改"), m_store.updateName(*id, text));
        reloadAt(*id);
    }
}

// Window -----------------------------------------------------------------

bool NameListWindow::closeOnEscape(int key) {
    if (key != Qt::Key_Escape)
        return false;
    close(); // hides; the window lives until the program ends
    return true;
}

bool NameListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !m_list->isEditing()) {
        // While a cell is edited its editor keeps Enter (accept) and Esc (drop).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Goes through runUserAction like the buttons. The filter returns true, so the control
            // itself never sees Esc.
            runUserAction([this, key] { closeOnEscape(key); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Like a dialog: a focused button takes Enter, elsewhere the default button.
            auto* focusedButton = qobject_cast<QPushButton*>(watched);
            (focusedButton ? focusedButton : m_allNames)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NameListWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_allNames->click();
        return;
    }
    bool used = false;
    runUserAction([&] { used = closeOnEscape(event->key()); });
    if (!used)
        QWidget::keyPressEvent(event);
}

void NameListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: not a new show
    if (!m_placed) {
        m_placed = true;
        centreOnParent(this);
    }
    // Each non-spontaneous show reloads the full list, since other windows may have changed the
    // store while this one was hidden.
    runUserAction([this] { loadNameList(false); });
}

/*
 * Drives a QTableView through TVirtualTreeAdapter, which owns a flat GridModel of TGridData rows
 * and column definitions, plus a GridDelegate that reports when editors open and close. Callers
 * fill the grid with AddColumn, AddRows and SetCell, best between BeginUpdate and EndUpdate: the
 * whole batch then becomes one model reset, and the column layout that was held back is applied at
 * the end. Editing runs only through EditCell (F2 or a slow second click), which asks OnEditing
 * first. Typed text reaches OnNewText later through the event queue and is dropped if Clear or a
 * sort has bumped the generation counter in the meantime. Header clicks sort the rows with
 * CompareRows, and ExportGridToText writes the visible columns to a tab-separated text file in the
 * configured encoding.
 */
#include "util/uVirtualTreeHelper.h"

#include "config/IniHelper.h"
#include "util/AppError.h"
#include "util/Dialogs.h"
#include "util/TextCodec.h"
#include "util/TextUtil.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <numeric>

// ---------------------------------------------------------------------------
// Row record

void TGridData::SetCell(int index, const QString& value) {
    // Indexes outside the fixed cell range are ignored without an error.
    if (index < 0 || index >= kCellCount)
        return;
    // Cells past the end of the list exist only once something non-empty is stored there.
    if (index >= cells.size()) {
        if (value.isEmpty())
            return; // a missing cell already reads as empty
        // Exactly as many cells as used: a list of 100,000 rows must stay small.
        cells.reserve(index + 1);
        // Setting cell 3 on a row that has no cells yet grows it to 4 cells, with cells 0 to 2
        // empty.
        cells.resize(index + 1);
    }
    cells[index] = value;
}

// ---------------------------------------------------------------------------
// Model

namespace {
// The adapter's own record of a column. The view's header holds the live widths, which the user
// can change by dragging.
struct GridColumn {
    QString caption;
    int width = 0;
    bool visible = true;
    // Stays false until ApplyColumnLayout has run for this column, which happens right away
    // outside an update or in EndUpdate inside one.
    bool applied = false; // width and visibility handed to the view
};

// Rounds an exact .5 to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0, and 0.3 gives
// 0.
double roundHalfToEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    // fmod of an odd negative value gives -1, not 1, so the test compares with 0 rather than with
    // 1.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Uses the "description|pattern" form that AskSaveFileName expects.
const QString kSaveFilter = QStringLiteral("txt文件(*.txt)|*.txt");
const QString kSaveExtension = QStringLiteral(".txt");
} // namespace

// A flat table model: its rows and columns are plain vectors that the adapter changes directly,
// with begin/end notifications around the changes.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TVirtualTreeAdapter* owner) : QAbstractTableModel(owner), m_owner(owner) {}

    std::vector<TGridData> rows;
    std::vector<GridColumn> columns;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // There is no tree: only the invisible root has children.
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        // Guards against the view asking for a row that is no longer there.
        if (!index.isValid() || index.row() >= int(rows.size()))
            return QVariant();
        return rows[size_t(index.row())].Cell(index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(columns.size()))
            return columns[size_t(section)].caption;
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Every cell can open an editor; the owner allows or refuses each attempt (EditCell).
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // The cell keeps its text: the owner decides what becomes of the edit.
        m_owner->QueueNewText(index.row(), index.column(), value.toString());
        // Since false is returned, no dataChanged is emitted and the view keeps showing the old
        // text until the owner changes it.
        return false;
    }

    // Used by BeginUpdate and EndUpdate, so a whole batch of changes reaches the view as a single
    // reset.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    // When updating is true, the reset that BeginUpdate opened covers this change, so no second
    // notification is nested inside it.
    void ClearRows(bool updating) {
        if (!updating)
            beginResetModel();
        std::vector<TGridData>().swap(rows); // releases every row's texts
        if (!updating)
            endResetModel();
    }

    void AppendRows(int count, bool updating) {
        // Adding 3 rows to 10 announces rows 10 to 12. count has to be at least 1, and AddRows
        // makes sure of that.
        const int first = int(rows.size());
        if (!updating)
            beginInsertRows(QModelIndex(), first, first + count - 1);
        rows.resize(rows.size() + size_t(count));
        if (!updating)
            endInsertRows();
    }

    // Repaints the whole row, from the first column to the last.
    void RowChanged(int row) {
        if (!columns.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(columns.size()) - 1));
    }

    // An empty column list returns early, because beginRemoveColumns must not be called with an
    // empty range.
    void ClearColumns(bool updating) {
        if (columns.empty())
            return;
        if (!updating)
            beginRemoveColumns(QModelIndex(), 0, int(columns.size()) - 1);
        columns.clear();
        if (!updating)
            endRemoveColumns();
    }

    // Outside an update the new column is announced as a single insertion at the end.
    void AppendColumn(const GridColumn& column, bool updating) {
        const int at = int(columns.size());
        if (!updating)
            beginInsertColumns(QModelIndex(), at, at);
        columns.push_back(column);
        if (!updating)
            endInsertColumns();
    }

    // Computes the new order on an index permutation first, then moves every row once into its new
    // place.
    void SortRows(int column, Qt::SortOrder order, bool updating) {
        const size_t n = rows.size();
        std::vector<int> order_(n);
        // Starts from the identity: order_[i] == i.
        std::iota(order_.begin(), order_.end(), 0);
        const bool ascending = order == Qt::AscendingOrder;
        // Stable, so rows that compare equal keep their relative order.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c =
                TVirtualTreeAdapter::CompareRows(rows[size_t(a)], rows[size_t(b)], column);
            return ascending ? c < 0 : c > 0;
        });
        // The views have to be told before the rows move, so that they can record the old
        // positions of their persistent indexes.
        if (!updating)
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<TGridData> sorted;
        sorted.reserve(n);
        // Maps each old row number to the new one. If the order becomes {2, 0, 1}, old row 2 moves
        // to 0, old row 0 to 1 and old row 1 to 2.
        std::vector<int> newPosition(n);
        for (size_t i = 0; i < n; ++i) {
            sorted.push_back(std::move(rows[size_t(order_[i])]));
            // Rows are moved, not copied, so their text lists change owner without being
            // duplicated.
            newPosition[size_t(order_[i])] = int(i);
        }
        rows.swap(sorted);
        if (!updating) {
            // Focus and selection follow their rows.
            const QModelIndexList before = persistentIndexList();
            QModelIndexList after;
            after.reserve(before.size());
            for (const QModelIndex& idx : before)
                after << index(newPosition[size_t(idx.row())], idx.column());
            // Within a batch update no persistent indexes are remapped; the closing reset rebuilds
            // the view's state anyway.
            changePersistentIndexList(before, after);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }
    }

private:
    TVirtualTreeAdapter* m_owner;
};

// ---------------------------------------------------------------------------
// Delegate: editor bookkeeping, no focus rectangle, tooltips for cut-off texts

class GridDelegate : public QStyledItemDelegate {
public:
    // Parented to the adapter, which it reads and updates through the adapter's editing state.
    explicit GridDelegate(TVirtualTreeAdapter* owner)
        : QStyledItemDelegate(owner), m_owner(owner) {}

    // Every editor the view opens passes through here, whichever way it was opened.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The view opens editors by itself too (Tab moves on to the next cell): the owner
        // decides there as well. EditCell has asked already.
        if (!m_owner->m_editAsked && m_owner->OnEditing &&
            !m_owner->OnEditing(index.row(), index.column()))
            return nullptr;
        // May return null; m_editing then stays false.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // While this is true, EditCell and F2 do nothing, so a second editor cannot open over the
        // first.
        m_owner->m_editing = editor != nullptr;
        // Cancels a pending slow-click edit, so the timer cannot fire while an editor is already
        // open.
        m_owner->m_editTimer->stop();
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Clears the flag before the editor is destroyed. The edited text has already been queued
        // by setModelData by this point.
        m_owner->m_editing = false;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Leaving an editor without typing is not an edit: opening the editor
        // by a click and clicking elsewhere must not hand the old text back.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Shows a tooltip only for cell text that is cut off.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Other help events, such as What's This, are left to the default handling.
        if (event->type() != QEvent::ToolTip || !index.isValid() || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = view->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        // The frame margin plus one pixel is counted on each side of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // A text that fits in the text area, or an empty one, gets no tooltip, and any tooltip
        // still showing is hidden.
        if (opt.text.isEmpty() ||
            opt.fontMetrics.horizontalAdvance(opt.text) <= textRect.width() - 2 * margin) {
            QToolTip::hideText();
            return true;
        }
        // The text is escaped and kept on one line with its runs of spaces intact, so the tooltip
        // shows exactly what the cell holds.
        const QString tip = QStringLiteral("<span style=\"white-space:pre\">%1</span>")
                                .arg(opt.text.toHtmlEscaped());
        QToolTip::showText(event->globalPos(), tip, view->viewport(), opt.rect);
        return true;
    }

protected:
    // Clears the focus state before painting, so no focus rectangle is drawn around the current
    // cell.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    TVirtualTreeAdapter* m_owner;
};

// ---------------------------------------------------------------------------
// Adapter

TVirtualTreeAdapter::TVirtualTreeAdapter(QTableView* grid, bool sortable, QObject* parent)
    : QObject(parent), m_grid(grid), m_model(new GridModel(this)), m_sortable(sortable) {
    // Created before ApplyGridOptions installs it on the view.
    m_delegate = new GridDelegate(this);
    // Created before AttachEvents connects its timeout.
    m_editTimer = new QTimer(this);
    m_editTimer->setSingleShot(true);
    // A second plain click on the current cell opens its editor one second later, unless a double
    // click or another press cancels it first.
    m_editTimer->setInterval(1000);
    // The model is set before AttachEvents, because the signals connected there come from this
    // view.
    m_grid->setModel(m_model);
    AttachEvents();
    ApplyGridOptions();
}

// The grid may already be gone (a window deletes its children first), so it is not touched here.
TVirtualTreeAdapter::~TVirtualTreeAdapter() = default;

// Fixed view settings: 10-point fonts, a 25-pixel header, 22-pixel rows, selection by whole row,
// and no built-in sorting or edit triggers.
void TVirtualTreeAdapter::ApplyGridOptions() {
    QFont cellFont = m_grid->font();
    cellFont.setPointSize(10);
    m_grid->setFont(cellFont);

    QHeaderView* header = m_grid->horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setPointSize(10);
    header->setFont(headerFont);
    header->setVisible(true);
    header->setFixedHeight(25);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMouseTracking(true); // hover highlight

    QHeaderView* rowHeader = m_grid->verticalHeader();
    rowHeader->setVisible(false);
    rowHeader->setMinimumSectionSize(1);
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    // With the row header hidden, this fixes every row at the same height.
    rowHeader->setDefaultSectionSize(22);

    m_grid->setShowGrid(true);
    m_grid->setGridStyle(Qt::SolidLine);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSortingEnabled(false);    // the header click sorts here, by its own rule
    header->setSortIndicatorShown(true); // after setSortingEnabled, which hides it
    // Column -1 means no column carries the sort mark yet.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Editors open only through EditCell, so the owner sees every attempt.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setMouseTracking(true);
    // Runs once the model is set, so the newly attached view starts with no current row.
    KeepNoFocusedRow();
}

void TVirtualTreeAdapter::KeepNoFocusedRow() {
    // Without this the view makes the first row current when it next gets the
    // keyboard focus: unseen (no focus rectangle), yet windows act on the focused row.
    if (!m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(QModelIndex());
}

// Connects the view's signals and event filters to the adapter's sorting, slow-click editing and
// F2 editing.
void TVirtualTreeAdapter::AttachEvents() {
    // All header clicks go to HeaderClick. On a grid that is not sortable, HeaderClick only puts
    // the sort mark back where it was.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { HeaderClick(Qt::LeftButton, column); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // m_pressOnFocused was set by the press that started this click, in eventFilter. Only a
        // click on a cell that was already current starts the edit timer.
        if (m_pressOnFocused && index == m_grid->currentIndex())
            m_editTimer->start();
        m_pressOnFocused = false;
        Q_EMIT Clicked();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        m_editTimer->stop();
        Q_EMIT DoubleClicked();
    });
    connect(m_editTimer, &QTimer::timeout, this, [this] {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            EditCell(current.row(), current.column());
    });
    // The grid itself receives the key presses (F2); its viewport receives the mouse presses.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

// Every handled event is passed on except F2, which is consumed only when it opens an editor.
bool TVirtualTreeAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = m_grid->indexAt(mouse->position().toPoint());
        // Every press cancels a pending slow-click edit, including the first press of a double
        // click.
        m_editTimer->stop();
        // A press counts only when it is a plain left press with no modifier keys, on the cell
        // that is already current.
        m_pressOnFocused = mouse->button() == Qt::LeftButton &&
                           mouse->modifiers() == Qt::NoModifier && at.isValid() &&
                           at == m_grid->currentIndex();
    } else if (watched == m_grid && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && !m_editing) {
        // With no current cell, F2 goes on to the view as usual.
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid()) {
            EditCell(current.row(), current.column());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Columns ------------------------------------------------------------------

void TVirtualTreeAdapter::ClearColumns() {
    // Inside an update the removal is covered by the reset.
    m_model->ClearColumns(m_updateDepth > 0);
    // The sort column refers to a column that no longer exists, so the sort mark is cleared.
    m_sortColumn = -1;
    SyncSortIndicator();
}

// Outside an update the width and visibility are applied at once; inside one they wait for
// EndUpdate.
void TVirtualTreeAdapter::AddColumn(const QString& caption, int width, bool visible) {
    m_model->AppendColumn({caption, width, visible, false}, m_updateDepth > 0);
    if (m_updateDepth == 0)
        ApplyColumnLayout(ColumnCount() - 1);
}

// Expects a valid column index; every caller passes one.
void TVirtualTreeAdapter::ApplyColumnLayout(int column) {
    GridColumn& c = m_model->columns[size_t(column)];
    m_grid->setColumnWidth(column, c.width);
    m_grid->setColumnHidden(column, !c.visible);
    // Once applied, EndUpdate no longer resets this column's width; it only sets its visibility
    // again.
    c.applied = true;
}

int TVirtualTreeAdapter::ColumnCount() const {
    return int(m_model->columns.size());
}

// An index out of range gives an empty text.
QString TVirtualTreeAdapter::ColumnCaption(int column) const {
    if (column < 0 || column >= ColumnCount())
        return QString();
    return m_model->columns[size_t(column)].caption;
}

// An index out of range counts as hidden.
bool TVirtualTreeAdapter::ColumnVisible(int column) const {
    if (column < 0 || column >= ColumnCount())
        return false;
    return m_model->columns[size_t(column)].visible;
}

// Rows ---------------------------------------------------------------------

void TVirtualTreeAdapter::Clear() {
    // Makes text edits that are already queued for the old rows stale (see QueueNewText).
    ++m_generation;
    // Inside an update the rows are cleared without a signal of their own, and the current row is
    // checked again in EndUpdate.
    m_model->ClearRows(m_updateDepth > 0);
    if (m_updateDepth == 0)
        KeepNoFocusedRow();
}

// Calls nest: only the outermost BeginUpdate starts the model reset.
void TVirtualTreeAdapter::BeginUpdate() {
    if (m_updateDepth++ == 0)
        m_model->BeginReset();
}

void TVirtualTreeAdapter::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored and does not drive the depth below
    // zero.
    if (m_updateDepth == 0)
        return;
    // Inner EndUpdate calls only lower the depth; everything else waits for the outermost one.
    if (--m_updateDepth > 0)
        return;
    m_model->EndReset(); // the view reads everything once
    KeepNoFocusedRow();
    // Columns added during the update get their width and visibility; columns applied earlier get
    // only their visibility.
    for (int c = 0; c < ColumnCount(); ++c) {
        if (!m_model->columns[size_t(c)].applied)
            ApplyColumnLayout(c);
        else
            m_grid->setColumnHidden(c, !m_model->columns[size_t(c)].visible);
    }
    // Shows the sort mark again, in case ClearColumns ran during the update.
    SyncSortIndicator();
}

void TVirtualTreeAdapter::AddRows(int count) {
    // A count of zero or less is ignored.
    if (count <= 0)
        return;
    m_model->AppendRows(count, m_updateDepth > 0);
}

int TVirtualTreeAdapter::GetRowCount() const {
    return int(m_model->rows.size());
}

void TVirtualTreeAdapter::SetCell(int col, int row, const QString& value) {
    // The column is checked against the fixed cell range, not against ColumnCount, so a cell can
    // hold text that no column shows.
    if (col < 0 || col >= TGridData::kCellCount || row < 0 || row >= GetRowCount())
        return;
    m_model->rows[size_t(row)].SetCell(col, value);
    // Inside an update no per-row signal is sent; the closing reset redraws everything.
    if (m_updateDepth == 0)
        m_model->RowChanged(row);
}

QString TVirtualTreeAdapter::GetCell(int col, int row) const {
    if (row < 0 || row >= GetRowCount())
        return QString();
    return m_model->rows[size_t(row)].Cell(col);
}

// Compares with only A-Z folded, either the whole text or a part of it, and returns -1 when
// nothing matches.
int TVirtualTreeAdapter::FindRow(int col, const QString& text, bool partial) const {
    if (col < 0 || col >= TGridData::kCellCount || m_model->rows.empty())
        return -1;
    const QString needle = AsciiLower(text);
    // An empty text would be found in every cell, so a partial search for it finds nothing
    // instead.
    if (partial && needle.isEmpty())
        return -1;
    int found = -1;
    const int count = GetRowCount();
    for (int row = 0; row < count; ++row) {
        const QString cell = AsciiLower(m_model->rows[size_t(row)].Cell(col));
        // Every row is scanned. With rows "Ann" and "ann", searching for "ANN" returns row 1.
        if (partial ? cell.contains(needle) : cell == needle)
            found = row; // the last match wins
    }
    return found;
}

void TVirtualTreeAdapter::SelectRow(int row, bool selected) {
    if (row < 0 || row >= GetRowCount() || ColumnCount() == 0)
        return;
    // Keep the focused column; scroll by a shown one (a hidden column cannot be scrolled to).
    int column = FocusedColumn();
    // Falls back to the first shown column, or to column 0 when every column is hidden.
    if (column < 0 || m_grid->isColumnHidden(column)) {
        column = 0;
        for (int c = 0; c < ColumnCount(); ++c)
            if (!m_grid->isColumnHidden(c)) {
                column = c;
                break;
            }
    }
    const QModelIndex index = m_model->index(row, column);
    QItemSelectionModel* selection = m_grid->selectionModel();
    // NoUpdate moves the focus without touching the selection.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // Select adds the whole row to the rows already selected, and Deselect removes only this one.
    selection->select(index,
                      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                          QItemSelectionModel::Rows);
    // The view scrolls just far enough to show the row.
    m_grid->scrollTo(index);
}

void TVirtualTreeAdapter::SelectLastRow() {
    if (GetRowCount() > 0)
        SelectRow(GetRowCount() - 1, true);
}

int TVirtualTreeAdapter::FocusedRow() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TVirtualTreeAdapter::FocusedColumn() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.column() : -1;
}

// Sorting ------------------------------------------------------------------

void TVirtualTreeAdapter::SyncSortIndicator() {
    // A sort column of -1 removes the mark.
    m_grid->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
}

// The sort order lives in the adapter, not in the header.
void TVirtualTreeAdapter::HeaderClick(Qt::MouseButton button, int column) {
    if (!m_sortable || button != Qt::LeftButton || column < 0 || column >= ColumnCount()) {
        SyncSortIndicator(); // the header may have moved its mark by itself
        return;
    }
    // The chosen column is kept so the sort mark can be set again after ClearColumns or EndUpdate.
    m_sortColumn = column;
    // Flips on every click, whichever column: the first click sorts descending.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SyncSortIndicator();
    // Sorting moves rows, so edits already queued for old row numbers become stale.
    ++m_generation;
    m_model->SortRows(column, m_sortOrder, m_updateDepth > 0);
}

// Returns -1, 0 or 1. When both texts are numeric they are compared as numbers, otherwise as text
// with only ASCII case folded.
int TVirtualTreeAdapter::CompareRows(const TGridData& a, const TGridData& b, int column) {
    if (column < 0)
        return 0;
    const QString textA = a.Cell(column);
    const QString textB = b.Cell(column);
    // "10" against "9" compares as numbers and comes after it; "10" against "9a" compares as text
    // and comes before it.
    if (IsNumeric(textA) && IsNumeric(textB)) {
        const double difference = roundHalfToEven(textA.toDouble() - textB.toDouble());
        return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
    }
    // Also used when only one of the two texts is numeric, so numbers and words can end up mixed
    // in text order.
    return CompareIgnoringAsciiCase(textA, textB);
}

// Accepts only ASCII digits with at most one point inside them: "1.5" passes, while ".5", "5.",
// "-1", "1e3" and " 1" do not.
bool IsNumeric(const QString& text) {
    // Ruling out a point at either end here leaves the loop to count points and reject other
    // characters.
    if (text.isEmpty() || text.front() == QLatin1Char('.') || text.back() == QLatin1Char('.'))
        return false;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (++points > 1)
                return false;
        } else if (c.unicode() < '0' || c.unicode() > '9') {
            return false;
        }
    }
    return true;
}

// Editing ------------------------------------------------------------------

void TVirtualTreeAdapter::EditCell(int row, int column) {
    // Does nothing while an editor is open or when the cell lies outside the rows or the defined
    // columns.
    if (m_editing || row < 0 || row >= GetRowCount() || column < 0 || column >= ColumnCount())
        return;
    // An empty OnEditing allows every edit.
    if (OnEditing && !OnEditing(row, column))
        return;
    const QModelIndex index = m_model->index(row, column);
    // Makes the edited cell current without changing the selection.
    if (m_grid->currentIndex() != index)
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_editTimer->stop();
    // The delegate's createEditor is reached from inside edit() and sees this flag, so OnEditing
    // is not asked twice for the same attempt.
    m_editAsked = true;
    m_grid->edit(index);
    m_editAsked = false;
}

bool TVirtualTreeAdapter::IsEditing() const {
    return m_editing;
}

// Called from GridModel::setData while the editor is still closing.
void TVirtualTreeAdapter::QueueNewText(int row, int column, const QString& text) {
    // Handed over once the editor is closed, so the owner may reload the grid
    // or show a message box from its handler.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, row, column, text, generation] {
            // Also drops the edit if the row count has fallen below the row.
            if (generation != m_generation || row >= GetRowCount())
                return; // the edited row was replaced meanwhile
            // An error thrown by the handler is shown in the error box and does not escape into
            // the event loop.
            if (OnNewText)
                RunUserAction([&] { OnNewText(row, column, text); });
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Text export

namespace {
// Empty means no override is set, and the encoding is then looked up again on each export.
QByteArray& exportCodecOverride() {
    static QByteArray codec;
    return codec;
}

// Encodes the collected text and writes it out. The buffer is emptied before the write, so nothing
// is written twice.
void writeChunk(QFile& file, QString& chunk, const QByteArray& codec) {
    if (chunk.isEmpty())
        return;
    const QByteArray bytes = TextCodec::Encode(chunk, codec);
    chunk.clear();
    // The file is unbuffered, so a short write shows up here as soon as it happens.
    if (file.write(bytes) != bytes.size())
        throw AppError(
            QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
}
} // namespace

// The encoding is taken from the override first, then from the ExportEncoding setting, then from
// the system's encoding.
QByteArray ExportCodec() {
    if (!exportCodecOverride().isEmpty())
        return exportCodecOverride();
    const QString configured =
        IniReadString(kMainSection, QStringLiteral("ExportEncoding"), QString(), kConfigFile)
            .trimmed();
    // The setting is trimmed before use, so a value made only of spaces counts as unset.
    if (!configured.isEmpty())
        return configured.toLatin1();
    return TextCodec::SystemCodec();
}

void SetExportCodec(const QByteArray& codec) {
    exportCodecOverride() = codec;
}

// The user picks the file name; cancelling, a null grid or declining the overwrite question all
// end the export without writing anything.
void ExportGridToText(TVirtualTreeAdapter* grid, const QString& fileName) {
    if (!grid)
        return;
    // The chosen path already ends in ".txt" if the user typed a name without an extension.
    const QString path = Dialogs::AskSaveFileName(kSaveFilter, kSaveExtension, fileName);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A symbolic link that exists but points nowhere counts as an existing file too.
    if (info.exists() || info.isSymLink()) {
        if (!AskYesNo(QStringLiteral("该文件已经存在，要覆盖吗？")))
            return;
        // The old file is deleted before writing, so a failed deletion is reported before any data
        // is written.
        QFile old(path);
        if (!old.remove())
            throw AppError(QStringLiteral("无法删除文件 %1：%2").arg(path, old.errorString()));
    }

    // A failure to create the file, or to write to it later, becomes an AppError that reaches the
    // user's error box through RunUserAction.
    QFile file(path);
    // Unbuffered, so a failing write is reported by the write itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()));

    // Read once, so the whole file uses a single encoding.
    const QByteArray codec = ExportCodec();
    std::vector<int> columns; // visible columns in definition order, not screen order
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (grid->ColumnVisible(c))
            columns.push_back(c);

    const QChar tab = QLatin1Char('\t');
    const QLatin1String lineEnd("\r\n");
    QString chunk;
    // Every field, the last one included, ends in a tab: captions A and B give the header line
    // "A\tB\t\r\n".
    for (int c : columns)
        chunk += grid->ColumnCaption(c) + tab;
    chunk += lineEnd;
    const int rows = grid->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        for (int c : columns)
            chunk += grid->GetCell(c, row) + tab;
        chunk += lineEnd;
        // Writes out each 32768 UTF-16 units or so, so a large grid never has to be held in memory
        // as one text.
        if (chunk.size() >= 32768)
            writeChunk(file, chunk, codec);
    }
    // Writes whatever is left, including the header line of a grid that has no rows.
    writeChunk(file, chunk, codec);
    file.close();
    // Errors that close itself runs into are checked here as well.
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}

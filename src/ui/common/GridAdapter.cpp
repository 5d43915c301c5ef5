/*
 * Drives a QTableView over a GridModel it owns. Windows add columns and rows as texts, and the
 * adapter lays out the view, sorts on header clicks and manages in-place editing. Between
 * beginUpdate and endUpdate every model change is made without notifications, and the view is
 * reset once at the end. Editors open through editCell (by F2 or by a delayed second click on the
 * focused cell) or by the view's own moves, and GridDelegate keeps m_editing in step with the open
 * editor. An accepted text goes from the model's onEdited to queueNewText, which hands it to
 * onNewText later unless the rows were reloaded or re-sorted meanwhile.
 */
#include "ui/common/GridAdapter.h"

#include "ui/common/UserAction.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

namespace {
// How long after a click on the focused cell its editor opens.
constexpr int kEditDelayMs = 1000;
} // namespace

// ---------------------------------------------------------------------------
// Delegate: editor bookkeeping, no focus rectangle, tooltips for cut-off texts

class GridDelegate : public QStyledItemDelegate {
public:
    // The delegate is a child of the adapter, and as its friend it reads and sets the adapter's
    // private editing state.
    explicit GridDelegate(GridAdapter* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The view opens editors by itself too (Tab moves on to the next cell): the owner
        // decides there as well. editCell has asked already.
        if (!m_owner->m_editAsked && m_owner->onEditing &&
            !m_owner->onEditing(index.row(), index.column()))
            return nullptr;
        // m_editing becomes true only when an editor was really made. A pending delayed edit is
        // cancelled, because the cell is being edited now.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_owner->m_editing = editor != nullptr;
        m_owner->m_editTimer->stop();
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Cleared for every closed editor, committed or not, so F2 and editCell can open one
        // again.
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

    // Shows a cell's tooltip only when its text does not fit. Other help events, and tooltips
    // outside a valid cell, go to the base class.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid() || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = view->style();
        // The room the text is painted in, less the style's focus margin on both sides. With a
        // text area 100 wide and a margin of 3, a text wider than 94 gets a tip.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (opt.text.isEmpty() ||
            opt.fontMetrics.horizontalAdvance(opt.text) <= textRect.width() - 2 * margin) {
            // Hides a tip still shown for another cell. Returning true marks the event handled, so
            // no other tooltip appears for a text that fits.
            QToolTip::hideText();
            return true;
        }
        // The text is escaped so markup in a cell shows as written, and white-space:pre keeps its
        // spaces and stops the tip from wrapping.
        const QString tip = QStringLiteral("<span style=\"white-space:pre\">%1</span>")
                                .arg(opt.text.toHtmlEscaped());
        // Passing the cell's rectangle ties the tip to that cell, so it goes once the mouse leaves
        // it.
        QToolTip::showText(event->globalPos(), tip, view->viewport(), opt.rect);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing State_HasFocus keeps the focused cell from drawing its focus rectangle; the
        // current index itself is untouched.
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    GridAdapter* m_owner;
};

// ---------------------------------------------------------------------------
// Adapter

GridAdapter::GridAdapter(QTableView* grid, bool sortable, QObject* parent)
    : QObject(parent), m_grid(grid), m_model(new GridModel(this)), m_sortable(sortable) {
    // Made before attachEvents and applyGridOptions, which connect to the timer and install the
    // delegate.
    m_delegate = new GridDelegate(this);
    m_editTimer = new QTimer(this);
    m_editTimer->setSingleShot(true);
    m_editTimer->setInterval(kEditDelayMs);
    // The model never changes a cell on an edit. The text is passed on here and reaches onNewText
    // only later.
    m_model->onEdited = [this](int row, int column, const QString& text) {
        queueNewText(row, column, text);
    };
    // The view gets its model before applyGridOptions, whose keepNoFocusedRow works on the view's
    // current index.
    m_grid->setModel(m_model);
    attachEvents();
    applyGridOptions();
}

// The grid may already be gone (a window deletes its children first), so it is not touched here.
GridAdapter::~GridAdapter() = default;

void GridAdapter::applyGridOptions() {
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
    rowHeader->setDefaultSectionSize(22);

    m_grid->setShowGrid(true);
    m_grid->setGridStyle(Qt::SolidLine);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSortingEnabled(false);    // the header click sorts here, by its own rule
    header->setSortIndicatorShown(true); // after setSortingEnabled, which hides it
    // Column -1 shows no sort arrow until the first sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Editors open only through editCell, so the owner sees every attempt.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setMouseTracking(true);
    keepNoFocusedRow();
}

void GridAdapter::keepNoFocusedRow() {
    // Without this the view makes the first row current when it next gets the
    // keyboard focus: unseen (no focus rectangle), yet windows act on the focused row.
    if (!m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(QModelIndex());
}

void GridAdapter::attachEvents() {
    // Header clicks go through headerClick, which only restores the mark when the adapter is not
    // sortable.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headerClick(Qt::LeftButton, column); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The timer starts only when the press fell on the cell already focused and the click ends
        // on that same cell. The kEditDelayMs wait lets a double-click cancel the edit.
        if (m_pressOnFocused && index == m_grid->currentIndex())
            m_editTimer->start();
        m_pressOnFocused = false;
        Q_EMIT clicked();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        m_editTimer->stop();
        Q_EMIT doubleClicked();
    });
    connect(m_editTimer, &QTimer::timeout, this, [this] {
        // Edits whichever cell is focused when the delay ends, normally the clicked one.
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            editCell(current.row(), current.column());
    });
    // Key presses reach the grid itself but mouse presses reach its viewport, so both are watched.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

bool GridAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = m_grid->indexAt(mouse->position().toPoint());
        // Every press cancels a pending delayed edit. Because the filter runs before the view
        // handles the press, m_pressOnFocused records whether a plain left press hit the cell that
        // was focused before the press.
        m_editTimer->stop();
        m_pressOnFocused = mouse->button() == Qt::LeftButton &&
                           mouse->modifiers() == Qt::NoModifier && at.isValid() &&
                           at == m_grid->currentIndex();
    } else if (watched == m_grid && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && !m_editing) {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid()) {
            editCell(current.row(), current.column());
            // F2 is consumed whenever a cell is focused, even when the owner refuses the edit;
            // while an editor is open it passes on.
            return true;
        }
    }
    // Every other event, including each mouse press, goes on to the view.
    return QObject::eventFilter(watched, event);
}

// Columns ------------------------------------------------------------------

void GridAdapter::clearColumns() {
    // The sort column is dropped because column indices no longer name the same columns.
    m_model->clearColumns(m_updateDepth > 0);
    m_sortColumn = -1;
    syncSortIndicator();
}

void GridAdapter::addColumn(const QString& caption, int width, bool visible) {
    m_model->appendColumn({caption, width, visible, false}, m_updateDepth > 0);
    // During an update the view has no such column yet, so endUpdate lays it out instead.
    if (m_updateDepth == 0)
        applyColumnLayout(columnCount() - 1);
}

void GridAdapter::applyColumnLayout(int column) {
    // column must be a valid index; every caller passes one below columnCount.
    GridColumn& c = m_model->columns[size_t(column)];
    m_grid->setColumnWidth(column, c.width);
    m_grid->setColumnHidden(column, !c.visible);
    c.applied = true;
}

int GridAdapter::columnCount() const {
    return int(m_model->columns.size());
}

QString GridAdapter::columnCaption(int column) const {
    if (column < 0 || column >= columnCount())
        return QString();
    return m_model->columns[size_t(column)].caption;
}

bool GridAdapter::columnVisible(int column) const {
    if (column < 0 || column >= columnCount())
        return false;
    return m_model->columns[size_t(column)].visible;
}

// Rows ---------------------------------------------------------------------

void GridAdapter::clear() {
    ++m_generation;
    m_model->clearRows(m_updateDepth > 0);
    if (m_updateDepth == 0)
        keepNoFocusedRow();
}

void GridAdapter::beginUpdate() {
    // Only the outermost beginUpdate starts a reset, and nested pairs are counted in
    // m_updateDepth. Example: begin, begin, end, end resets the view once, on the last end.
    if (m_updateDepth++ == 0)
        m_model->beginReset();
}

void GridAdapter::endUpdate() {
    // An endUpdate without a matching beginUpdate is ignored, so the depth never drops below zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    m_model->endReset(); // the view reads everything once
    keepNoFocusedRow();
    // Columns added during the update get their width and visibility now. Columns laid out earlier
    // get their visibility set again after the reset.
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_model->columns[size_t(c)].applied)
            applyColumnLayout(c);
        else
            m_grid->setColumnHidden(c, !m_model->columns[size_t(c)].visible);
    }
    syncSortIndicator();
}

void GridAdapter::addRows(int count) {
    // Zero or negative counts add nothing, which also keeps the model's insert range non-empty.
    if (count <= 0)
        return;
    m_model->appendRows(count, m_updateDepth > 0);
}

void GridAdapter::setRowSource(std::unique_ptr<GridRowSource> source) {
    ++m_generation;
    m_model->setSource(std::move(source), m_updateDepth > 0);
    if (m_updateDepth == 0)
        keepNoFocusedRow();
}

int GridAdapter::rowCount() const {
    return m_model->rows();
}

void GridAdapter::setCell(int col, int row, const QString& value) {
    m_model->setCell(col, row, value, m_updateDepth > 0);
}

QString GridAdapter::cell(int col, int row) const {
    return m_model->cell(col, row);
}

int GridAdapter::findRow(int col, const QString& text, bool partial) const {
    return m_model->findRow(col, text, partial);
}

void GridAdapter::selectRow(int row, bool selected) {
    // Nothing is selected without such a row, or without any column to build an index from.
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    // Keep the focused column; scroll by a shown one (a hidden column cannot be scrolled to).
    int column = focusedColumn();
    // Example: with the focus on hidden column 0 and columns 1 and 2 shown, column 1 is used. With
    // every column hidden, column 0 is used.
    if (column < 0 || m_grid->isColumnHidden(column)) {
        column = 0;
        for (int c = 0; c < columnCount(); ++c)
            if (!m_grid->isColumnHidden(c)) {
                column = c;
                break;
            }
    }
    const QModelIndex index = m_model->index(row, column);
    QItemSelectionModel* selection = m_grid->selectionModel();
    // NoUpdate moves the focus without touching the selection, so other selected rows stay
    // selected. The Rows flag then adds or removes the whole row.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selection->select(index,
                      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                          QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

void GridAdapter::selectLastRow() {
    if (rowCount() > 0)
        selectRow(rowCount() - 1, true);
}

int GridAdapter::focusedRow() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int GridAdapter::focusedColumn() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.column() : -1;
}

// Sorting ------------------------------------------------------------------

void GridAdapter::syncSortIndicator() {
    m_grid->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
}

void GridAdapter::headerClick(Qt::MouseButton button, int column) {
    // A refused click still resyncs the header, because the header may have moved its own mark.
    if (!m_sortable || button != Qt::LeftButton || column < 0 || column >= columnCount()) {
        syncSortIndicator(); // the header may have moved its mark by itself
        return;
    }
    m_sortColumn = column;
    // Flips on every click, whichever column: the first click sorts descending.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    syncSortIndicator();
    // Sorting moves rows, so any edit still queued for a row position is dropped.
    ++m_generation;
    m_model->sortRows(column, m_sortOrder, m_updateDepth > 0);
}

int GridAdapter::compareRows(const GridRow& a, const GridRow& b, int column) {
    // A column of -1 (no sort column) makes every pair equal.
    if (column < 0)
        return 0;
    return compareCells(a.cell(column), b.cell(column));
}

// Editing ------------------------------------------------------------------

void GridAdapter::editCell(int row, int column) {
    // No second editor opens while one is open, and cells outside the grid are ignored.
    if (m_editing || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (onEditing && !onEditing(row, column))
        return;
    const QModelIndex index = m_model->index(row, column);
    if (m_grid->currentIndex() != index)
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_editTimer->stop();
    // createEditor runs inside edit. m_editAsked tells it that onEditing has already agreed, so
    // the owner is asked only once.
    m_editAsked = true;
    m_grid->edit(index);
    m_editAsked = false;
}

bool GridAdapter::isEditing() const {
    return m_editing;
}

void GridAdapter::queueNewText(int row, int column, const QString& text) {
    // Handed over once the editor is closed, so the owner may reload the grid
    // or show a message box from its handler.
    const quint64 generation = m_generation;
    // A queued call runs only after the current event has been handled, once the editor's commit
    // is finished.
    QMetaObject::invokeMethod(
        this,
        [this, row, column, text, generation] {
            // A changed generation means the rows were cleared, replaced or re-sorted since the
            // edit. A row past the current count is dropped too.
            if (generation != m_generation || row >= rowCount())
                return; // the edited row was replaced meanwhile
            if (onNewText)
                runUserAction([&] { onNewText(row, column, text); });
        },
        Qt::QueuedConnection);
}

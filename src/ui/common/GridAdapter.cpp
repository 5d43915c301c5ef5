#include "ui/common/GridAdapter.h"

#include "core/support/AppError.h"
#include "core/support/AsciiText.h"
#include "core/support/TabListWriter.h"
#include "core/support/XlsxWriter.h"
#include "ui/common/Dialogs.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"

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

void GridRow::setCell(int index, const QString& value) {
    if (index < 0 || index >= kCellCount)
        return;
    if (index >= cells.size()) {
        if (value.isEmpty())
            return; // a missing cell already reads as empty
        // Exactly as many cells as used: a list of 100,000 rows must stay small.
        cells.reserve(index + 1);
        cells.resize(index + 1);
    }
    cells[index] = value;
}

// ---------------------------------------------------------------------------
// Model

namespace {
struct GridColumn {
    QString caption;
    int width = 0;
    bool visible = true;
    bool applied = false; // width and visibility handed to the view
};

double roundHalfToEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// A cell as the sort compares it: two numbers by their difference rounded to
// a whole number, anything else as text without ASCII letter case.
struct SortKey {
    QString text;
    bool numeric = false;
    double value = 0;

    static SortKey of(const QString& text) {
        SortKey k{text, isNumeric(text), 0};
        if (k.numeric)
            k.value = text.toDouble();
        return k;
    }
    int compare(const SortKey& other) const {
        if (numeric && other.numeric) {
            const double difference = roundHalfToEven(value - other.value);
            return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
        }
        return compareIgnoringAsciiCase(text, other.text);
    }
};

// The specified text file stays the first choice; an Excel workbook is offered beside it.
const QString kSaveFilter = QStringLiteral("txt文件(*.txt)|*.txt|Excel 工作簿(*.xlsx)|*.xlsx");
const QString kSaveExtension = QStringLiteral(".txt");
} // namespace

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(GridAdapter* owner) : QAbstractTableModel(owner), m_owner(owner) {}

    std::vector<GridRow> rows;
    std::vector<GridColumn> columns;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        if (!index.isValid() || index.row() >= int(rows.size()))
            return QVariant();
        return rows[size_t(index.row())].cell(index.column());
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
        // Every cell can open an editor; the owner allows or refuses each attempt (editCell).
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // The cell keeps its text: the owner decides what becomes of the edit.
        m_owner->queueNewText(index.row(), index.column(), value.toString());
        return false;
    }

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    void ClearRows(bool updating) {
        if (!updating)
            beginResetModel();
        std::vector<GridRow>().swap(rows); // releases every row's texts
        if (!updating)
            endResetModel();
    }

    void AppendRows(int count, bool updating) {
        const int first = int(rows.size());
        if (!updating)
            beginInsertRows(QModelIndex(), first, first + count - 1);
        rows.resize(rows.size() + size_t(count));
        if (!updating)
            endInsertRows();
    }

    void RowChanged(int row) {
        if (!columns.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(columns.size()) - 1));
    }

    void clearColumns(bool updating) {
        if (columns.empty())
            return;
        if (!updating)
            beginRemoveColumns(QModelIndex(), 0, int(columns.size()) - 1);
        columns.clear();
        if (!updating)
            endRemoveColumns();
    }

    void AppendColumn(const GridColumn& column, bool updating) {
        const int at = int(columns.size());
        if (!updating)
            beginInsertColumns(QModelIndex(), at, at);
        columns.push_back(column);
        if (!updating)
            endInsertColumns();
    }

    void SortRows(int column, Qt::SortOrder order, bool updating) {
        const size_t n = rows.size();
        std::vector<int> order_(n);
        std::iota(order_.begin(), order_.end(), 0);
        const bool ascending = order == Qt::AscendingOrder;
        // Each cell is read and parsed once, not at every comparison.
        std::vector<SortKey> keys;
        keys.reserve(n);
        for (const GridRow& row : rows)
            keys.push_back(SortKey::of(column < 0 ? QString() : row.cell(column)));
        // Stable, so rows that compare equal keep their relative order.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = column < 0 ? 0 : keys[size_t(a)].compare(keys[size_t(b)]);
            return ascending ? c < 0 : c > 0;
        });
        if (!updating)
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<GridRow> sorted;
        sorted.reserve(n);
        std::vector<int> newPosition(n);
        for (size_t i = 0; i < n; ++i) {
            sorted.push_back(std::move(rows[size_t(order_[i])]));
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
            changePersistentIndexList(before, after);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }
    }

private:
    GridAdapter* m_owner;
};

// ---------------------------------------------------------------------------
// Delegate: editor bookkeeping, no focus rectangle, tooltips for cut-off texts

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridAdapter* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The view opens editors by itself too (Tab moves on to the next cell): the owner
        // decides there as well. editCell has asked already.
        if (!m_owner->m_editAsked && m_owner->onEditing &&
            !m_owner->onEditing(index.row(), index.column()))
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_owner->m_editing = editor != nullptr;
        m_owner->m_editTimer->stop();
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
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

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid() || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = view->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (opt.text.isEmpty() ||
            opt.fontMetrics.horizontalAdvance(opt.text) <= textRect.width() - 2 * margin) {
            QToolTip::hideText();
            return true;
        }
        const QString tip = QStringLiteral("<span style=\"white-space:pre\">%1</span>")
                                .arg(opt.text.toHtmlEscaped());
        QToolTip::showText(event->globalPos(), tip, view->viewport(), opt.rect);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    GridAdapter* m_owner;
};

// ---------------------------------------------------------------------------
// Adapter

GridAdapter::GridAdapter(QTableView* grid, bool sortable, QObject* parent)
    : QObject(parent), m_grid(grid), m_model(new GridModel(this)), m_sortable(sortable) {
    m_delegate = new GridDelegate(this);
    m_editTimer = new QTimer(this);
    m_editTimer->setSingleShot(true);
    m_editTimer->setInterval(1000);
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
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headerClick(Qt::LeftButton, column); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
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
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            editCell(current.row(), current.column());
    });
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

bool GridAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = m_grid->indexAt(mouse->position().toPoint());
        m_editTimer->stop();
        m_pressOnFocused = mouse->button() == Qt::LeftButton &&
                           mouse->modifiers() == Qt::NoModifier && at.isValid() &&
                           at == m_grid->currentIndex();
    } else if (watched == m_grid && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && !m_editing) {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid()) {
            editCell(current.row(), current.column());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Columns ------------------------------------------------------------------

void GridAdapter::clearColumns() {
    m_model->clearColumns(m_updateDepth > 0);
    m_sortColumn = -1;
    syncSortIndicator();
}

void GridAdapter::addColumn(const QString& caption, int width, bool visible) {
    m_model->AppendColumn({caption, width, visible, false}, m_updateDepth > 0);
    if (m_updateDepth == 0)
        applyColumnLayout(columnCount() - 1);
}

void GridAdapter::applyColumnLayout(int column) {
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
    m_model->ClearRows(m_updateDepth > 0);
    if (m_updateDepth == 0)
        keepNoFocusedRow();
}

void GridAdapter::beginUpdate() {
    if (m_updateDepth++ == 0)
        m_model->BeginReset();
}

void GridAdapter::endUpdate() {
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    m_model->EndReset(); // the view reads everything once
    keepNoFocusedRow();
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_model->columns[size_t(c)].applied)
            applyColumnLayout(c);
        else
            m_grid->setColumnHidden(c, !m_model->columns[size_t(c)].visible);
    }
    syncSortIndicator();
}

void GridAdapter::addRows(int count) {
    if (count <= 0)
        return;
    m_model->AppendRows(count, m_updateDepth > 0);
}

int GridAdapter::rowCount() const {
    return int(m_model->rows.size());
}

void GridAdapter::setCell(int col, int row, const QString& value) {
    if (col < 0 || col >= GridRow::kCellCount || row < 0 || row >= rowCount())
        return;
    m_model->rows[size_t(row)].setCell(col, value);
    if (m_updateDepth == 0)
        m_model->RowChanged(row);
}

QString GridAdapter::cell(int col, int row) const {
    if (row < 0 || row >= rowCount())
        return QString();
    return m_model->rows[size_t(row)].cell(col);
}

int GridAdapter::findRow(int col, const QString& text, bool partial) const {
    if (col < 0 || col >= GridRow::kCellCount || m_model->rows.empty())
        return -1;
    const QString needle = asciiLower(text);
    if (partial && needle.isEmpty())
        return -1;
    int found = -1;
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        const QString cell = asciiLower(m_model->rows[size_t(row)].cell(col));
        if (partial ? cell.contains(needle) : cell == needle)
            found = row; // the last match wins
    }
    return found;
}

void GridAdapter::selectRow(int row, bool selected) {
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    // Keep the focused column; scroll by a shown one (a hidden column cannot be scrolled to).
    int column = focusedColumn();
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
    if (!m_sortable || button != Qt::LeftButton || column < 0 || column >= columnCount()) {
        syncSortIndicator(); // the header may have moved its mark by itself
        return;
    }
    m_sortColumn = column;
    // Flips on every click, whichever column: the first click sorts descending.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    syncSortIndicator();
    ++m_generation;
    m_model->SortRows(column, m_sortOrder, m_updateDepth > 0);
}

int GridAdapter::compareRows(const GridRow& a, const GridRow& b, int column) {
    if (column < 0)
        return 0;
    return SortKey::of(a.cell(column)).compare(SortKey::of(b.cell(column)));
}

bool isNumeric(const QString& text) {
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

void GridAdapter::editCell(int row, int column) {
    if (m_editing || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (onEditing && !onEditing(row, column))
        return;
    const QModelIndex index = m_model->index(row, column);
    if (m_grid->currentIndex() != index)
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_editTimer->stop();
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
    QMetaObject::invokeMethod(
        this,
        [this, row, column, text, generation] {
            if (generation != m_generation || row >= rowCount())
                return; // the edited row was replaced meanwhile
            if (onNewText)
                runUserAction([&] { onNewText(row, column, text); });
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Text export

void exportListToFile(const QString& fileName, const QStringList& header, int rowCount,
                      const std::function<QStringList(int row)>& row, const QByteArray& codec) {
    const QString path = Dialogs::askSaveFileName(kSaveFilter, kSaveExtension, fileName);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!askYesNo(QStringLiteral("该文件已经存在，要覆盖吗？")))
            return;
        QFile old(path);
        if (!old.remove())
            throw AppError(QStringLiteral("无法删除文件 %1：%2").arg(path, old.errorString()));
    }
    if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0) {
        QList<QStringList> rows;
        rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r)
            rows << row(r);
        QString error;
        if (!XlsxWriter::write(path, header, rows, &error))
            throw AppError(error);
        return;
    }
    writeTabList(path, header, rowCount, row, codec);
}

void exportGridToText(GridAdapter* grid, const QString& fileName, const QByteArray& codec) {
    if (!grid)
        return;
    std::vector<int> columns; // visible columns in definition order, not screen order
    QStringList header;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnVisible(c)) {
            columns.push_back(c);
            header << grid->columnCaption(c);
        }
    exportListToFile(
        fileName, header, grid->rowCount(),
        [&](int row) {
            QStringList fields;
            fields.reserve(qsizetype(columns.size()));
            for (int c : columns)
                fields << grid->cell(c, row);
            return fields;
        },
        codec);
}

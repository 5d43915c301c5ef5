/*
 * Holds a grid's columns and rows and serves them to a Qt view. Rows read from an optional
 * GridRowSource come first and rows kept in m_rows follow, so every row position splits at
 * sourceRows(). Each change method takes an updating flag: when it is true, no model notifications
 * are sent, because the caller resets the whole model afterwards. Sorting compares cells by the
 * compareCells rule, parses each cell once into a SortKey, and keeps focus and selection on their
 * rows by remapping persistent indexes. Edits are never stored here; the model passes them to
 * onEdited.
 */
#include "ui/common/GridModel.h"

#include "core/support/AsciiText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// ---------------------------------------------------------------------------
// Row record and sort rule

void GridRow::setCell(int index, const QString& value) {
    // Indices outside 0 to 50 are ignored. Example: a row with 2 cells that sets cell 5 to "x"
    // grows to 6 cells, with cells 2 to 4 empty; setting it to "" leaves 2 cells.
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

// Only ASCII digits and one point count, so "-3", "1e5" and " 4" are texts and sort as text.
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

namespace {
// Ties at .5 go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
double roundHalfToEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// A cell as the sort compares it, read and parsed once per sort.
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
        if (numeric && other.numeric)
            return compareNumbers(value, other.value);
        // When one side is a number and the other a text, both compare as text, so "10" against
        // "abc" goes by their characters.
        return compareIgnoringAsciiCase(text, other.text);
    }
};

// The stable order of `keys` in `order`: the old position of each new one.
std::vector<int> stableOrder(const std::vector<SortKey>& keys, Qt::SortOrder order) {
    // out starts as 0 to n-1 and is sorted by the key at each position. Example: keys 3, 1, 3 give
    // 1, 0, 2 ascending and 0, 2, 1 descending; equal keys keep their order both ways.
    std::vector<int> out(keys.size());
    std::iota(out.begin(), out.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return ascending ? c < 0 : c > 0;
    });
    return out;
}
} // namespace

int compareNumbers(double a, double b) {
    // Values closer than half a unit compare equal. For example, 2.5 against 2 differs by 0.5,
    // which rounds to 0 (equal), while 3.5 against 2 differs by 1.5, which rounds to 2 (greater).
    const double difference = roundHalfToEven(a - b);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int compareCells(const QString& a, const QString& b) {
    // Parses both texts on every call, whereas sortRows builds each key only once.
    return SortKey::of(a).compare(SortKey::of(b));
}

// ---------------------------------------------------------------------------
// Model

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

int GridModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table, so any valid parent has no rows.
    return parent.isValid() ? 0 : rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    // Only texts are served; other roles return an empty variant, so the view uses its defaults.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (!index.isValid() || index.row() >= rows())
        return QVariant();
    return cell(index.column(), index.row());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(columns.size()))
        return columns[size_t(section)].caption;
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell can open an editor; the owner allows or refuses each attempt.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The cell keeps its text: the owner decides what becomes of the edit.
    if (onEdited)
        onEdited(index.row(), index.column(), value.toString());
    // Always reports the cell as unchanged. The text only goes to onEdited, which the adapter
    // turns into a queued onNewText call.
    return false;
}

QString GridModel::cell(int column, int row) const {
    if (row < 0 || row >= rows() || column < 0 || column >= GridRow::kCellCount)
        return QString();
    // Positions below the source's count are read from the source, and the rest from m_rows
    // shifted by that count. With 100 source rows, row 103 is m_rows[3].
    const int fromSource = sourceRows();
    if (row < fromSource)
        return m_source->cell(column, row);
    return m_rows[size_t(row - fromSource)].cell(column);
}

void GridModel::setCell(int column, int row, const QString& value, bool updating) {
    const int fromSource = sourceRows();
    if (column < 0 || column >= GridRow::kCellCount || row < fromSource || row >= rows())
        return;
    m_rows[size_t(row - fromSource)].setCell(column, value);
    // During an update the closing reset repaints everything, so no dataChanged is sent for each
    // cell.
    if (!updating)
        rowChanged(row);
}

int GridModel::findRow(int column, const QString& text, bool partial) const {
    if (column < 0 || column >= GridRow::kCellCount || rows() == 0)
        return -1;
    const QString needle = asciiLower(text);
    // An empty partial search would match every row, so it finds none instead.
    if (partial && needle.isEmpty())
        return -1;
    // The held rows come last: a match there is the last one.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const QString cell = asciiLower(m_rows[size_t(i)].cell(column));
        if (partial ? cell.contains(needle) : cell == needle)
            return sourceRows() + i;
    }
    // The source is searched only when no held row matched.
    return m_source ? m_source->findLast(column, needle, partial) : -1;
}

void GridModel::rowChanged(int row) {
    // Without columns there is no valid index to name the changed range.
    if (!columns.empty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(columns.size()) - 1));
}

void GridModel::clearRows(bool updating) {
    if (!updating)
        beginResetModel();
    // Swapping with an empty vector frees its capacity too, which clear() would keep.
    std::vector<GridRow>().swap(m_rows); // releases every row's texts
    m_source.reset();
    if (!updating)
        endResetModel();
}

void GridModel::appendRows(int count, bool updating) {
    const int first = rows();
    if (!updating)
        beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rows.resize(m_rows.size() + size_t(count));
    if (!updating)
        endInsertRows();
}

void GridModel::setSource(std::unique_ptr<GridRowSource> source, bool updating) {
    if (!updating)
        beginResetModel();
    std::vector<GridRow>().swap(m_rows);
    m_source = std::move(source);
    if (!updating)
        endResetModel();
}

void GridModel::clearColumns(bool updating) {
    // Returns early with no columns, because the range 0 to -1 is not a valid removal.
    if (columns.empty())
        return;
    if (!updating)
        beginRemoveColumns(QModelIndex(), 0, int(columns.size()) - 1);
    columns.clear();
    if (!updating)
        endRemoveColumns();
}

void GridModel::appendColumn(const GridColumn& column, bool updating) {
    const int at = int(columns.size());
    if (!updating)
        beginInsertColumns(QModelIndex(), at, at);
    columns.push_back(column);
    if (!updating)
        endInsertColumns();
}

void GridModel::sortRows(int column, Qt::SortOrder order, bool updating) {
    // The source's rows sort among themselves, the held rows among
    // themselves after them.
    const int fromSource = sourceRows();
    std::vector<int> sourceOrder;
    // With column -1, or an empty order from the source, the source rows stay where they are.
    if (m_source && column >= 0)
        sourceOrder = m_source->sortedOrder(column, order);
    std::vector<int> heldOrder(m_rows.size());
    std::iota(heldOrder.begin(), heldOrder.end(), 0);
    if (column >= 0) {
        std::vector<SortKey> keys;
        keys.reserve(m_rows.size());
        for (const GridRow& row : m_rows)
            keys.push_back(SortKey::of(row.cell(column)));
        heldOrder = stableOrder(keys, order);
    }

    // Both orders are worked out before the layout change is announced; from here on rows move.
    if (!updating)
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newPosition maps each old row position to its new one and starts as the identity. Example:
    // source order 2, 0, 1 sets newPosition[2] to 0, newPosition[0] to 1 and newPosition[1] to 2.
    std::vector<int> newPosition(static_cast<size_t>(rows()));
    std::iota(newPosition.begin(), newPosition.end(), 0);
    if (!sourceOrder.empty()) {
        for (size_t i = 0; i < sourceOrder.size(); ++i)
            newPosition[size_t(sourceOrder[i])] = int(i);
        m_source->reorder(sourceOrder);
    }
    std::vector<GridRow> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < heldOrder.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(heldOrder[i])]));
        // Held rows stay after the source's rows. With 10 source rows, the row first in heldOrder
        // lands at position 10.
        newPosition[size_t(fromSource + heldOrder[i])] = fromSource + int(i);
    }
    m_rows.swap(sorted);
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

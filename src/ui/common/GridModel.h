#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The data a grid keeps for one row: up to 51 text cells (indices 0 to 50).
// Only the cells a row uses are stored, so large lists stay small in memory.
struct GridRow {
    static constexpr int kCellCount = 51;
    QStringList cells; // cells[i] for i < cells.size(); missing cells are empty
    QString cell(int index) const {
        return index >= 0 && index < cells.size() ? cells[index] : QString();
    }
    void setCell(int index, const QString& value);
};

struct GridColumn {
    QString caption;
    int width = 0;
    bool visible = true;
    bool applied = false; // width and visibility handed to the view
};

// True for texts of digits with at most one inner point ("10", "2.5"; not ".5", "5.", "1.2.3").
bool isNumeric(const QString& text);

// The order of two cells when a column is sorted: two numbers by their
// difference rounded to a whole number (halves to even), anything else as
// text by code unit without ASCII letter case. Negative: `a` first.
int compareCells(const QString& a, const QString& b);
// The part of that rule for two numeric cells, by their values.
int compareNumbers(double a, double b);

// Rows that live elsewhere (a data file of a million entries) and are read
// only when the grid needs them. Positions are in the grid's display order.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int rowCount() const = 0;
    virtual QString cell(int column, int row) const = 0;
    // The display order sorted by `column` (stable): the old position of
    // each new position. An empty result leaves the order as it is.
    virtual std::vector<int> sortedOrder(int column, Qt::SortOrder order) = 0;
    // Puts the rows in `order` (as sortedOrder gives it).
    virtual void reorder(const std::vector<int>& order) = 0;
    // Position of the last row whose cell holds `lowered` (already lowered
    // in A-Z), anywhere with `partial`, else whole; -1 when none.
    virtual int findLast(int column, const QString& lowered, bool partial) const = 0;
};

// The grid's rows and columns. Rows are held here, or read from a row source
// with the rows added afterwards ("新增") held here after the source's.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // An accepted edit: the cell keeps its text, the owner decides.
    std::function<void(int row, int column, const QString& text)> onEdited;

    std::vector<GridColumn> columns;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int rows() const { return sourceRows() + int(m_rows.size()); }
    QString cell(int column, int row) const;
    // Cells of rows read from a source cannot be set.
    void setCell(int column, int row, const QString& value, bool updating);
    int findRow(int column, const QString& text, bool partial) const;

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    // Every row goes (and the source with them).
    void clearRows(bool updating);
    void appendRows(int count, bool updating);
    void setSource(std::unique_ptr<GridRowSource> source, bool updating);
    GridRowSource* source() const { return m_source.get(); }

    void clearColumns(bool updating);
    void appendColumn(const GridColumn& column, bool updating);

    // Sorts every row (stable); focus and selection follow their rows.
    void sortRows(int column, Qt::SortOrder order, bool updating);

private:
    int sourceRows() const { return m_source ? m_source->rowCount() : 0; }
    void rowChanged(int row);

    std::unique_ptr<GridRowSource> m_source;
    std::vector<GridRow> m_rows; // held here, after the source's rows
};

#pragma once

#include "ui/common/GridModel.h"
#include "ui/common/ListExport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QEvent;
class QTableView;
class QTimer;
class GridDelegate;

// One instance per list window: drives a QTableView over our own model.
// Windows only ever hand it texts.
class GridAdapter : public QObject {
    Q_OBJECT
public:
    GridAdapter(QTableView* grid, bool sortable, QObject* parent = nullptr);
    ~GridAdapter() override;

    QTableView* grid() const { return m_grid; }
    bool sortable() const { return m_sortable; }
    void setSortable(bool sortable) { m_sortable = sortable; }

    // Columns.
    void clearColumns();
    void addColumn(const QString& caption, int width, bool visible);
    int columnCount() const;
    QString columnCaption(int column) const;
    bool columnVisible(int column) const;

    // Rows.
    void clear();
    void beginUpdate();
    void endUpdate();
    void addRows(int count);
    // Replaces every row by rows read from `source` when the grid shows them.
    void setRowSource(std::unique_ptr<GridRowSource> source);
    int rowCount() const;
    void setCell(int col, int row, const QString& value);
    QString cell(int col, int row) const; // empty for a cell or row that does not exist
    int findRow(int col, const QString& text, bool partial) const;
    void selectRow(int row, bool selected);
    void selectLastRow();
    int focusedRow() const;    // -1 when no row is focused
    int focusedColumn() const; // -1 when none

    // Sorting by header click (left button on a column).
    void headerClick(Qt::MouseButton button, int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortDirection() const { return m_sortOrder; }
    static int compareRows(const GridRow& a, const GridRow& b, int column);

    // In-place editing. The owner may refuse an edit (default: allowed) and
    // receives the accepted text; the adapter never changes a cell itself.
    std::function<bool(int row, int column)> onEditing;
    std::function<void(int row, int column, const QString& text)> onNewText;
    void editCell(int row, int column); // opens the editor on that cell if allowed
    bool isEditing() const;

Q_SIGNALS:
    void clicked();       // a cell was clicked (focused row and column already set)
    void doubleClicked(); // a cell was double-clicked

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyGridOptions();
    void attachEvents();
    void applyColumnLayout(int column);
    void syncSortIndicator();
    void keepNoFocusedRow();
    void queueNewText(int row, int column, const QString& text);

    QTableView* m_grid;
    GridModel* m_model;
    GridDelegate* m_delegate = nullptr;
    QTimer* m_editTimer = nullptr; // opens the editor of a clicked, already focused cell
    bool m_sortable;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder; // flips before every sort
    int m_updateDepth = 0;
    bool m_pressOnFocused = false;
    bool m_editing = false;
    bool m_editAsked = false; // editCell is opening an editor the owner has allowed
    quint64 m_generation = 0; // counts row reloads; a late edit of a replaced row is dropped
    friend class GridDelegate;
};

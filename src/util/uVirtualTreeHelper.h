#pragma once

#include "util/MessageBoxes.h" // ShowError, AskYesNo

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QEvent;
class QTableView;
class QTimer;
class GridModel;
class GridDelegate;

// The data a grid keeps for one row: up to 51 text cells (indices 0 to 50).
// Only the cells a row uses are stored, so large lists stay small in memory.
struct TGridData {
    static constexpr int kCellCount = 51;
    QStringList cells; // cells[i] for i < cells.size(); missing cells are empty
    QString Cell(int index) const {
        return index >= 0 && index < cells.size() ? cells[index] : QString();
    }
    void SetCell(int index, const QString& value);
};

// One instance per list window: drives a QTableView over our own model.
// Windows only ever hand it texts.
class TVirtualTreeAdapter : public QObject {
    Q_OBJECT
public:
    TVirtualTreeAdapter(QTableView* grid, bool sortable, QObject* parent = nullptr);
    ~TVirtualTreeAdapter() override;

    QTableView* Grid() const { return m_grid; }
    bool Sortable() const { return m_sortable; }
    void SetSortable(bool sortable) { m_sortable = sortable; }

    // Columns.
    void ClearColumns();
    void AddColumn(const QString& caption, int width, bool visible);
    int ColumnCount() const;
    QString ColumnCaption(int column) const;
    bool ColumnVisible(int column) const;

    // Rows.
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    void AddRows(int count);
    int GetRowCount() const;
    void SetCell(int col, int row, const QString& value);
    QString GetCell(int col, int row) const; // empty for a cell or row that does not exist
    int FindRow(int col, const QString& text, bool partial) const;
    void SelectRow(int row, bool selected);
    void SelectLastRow();
    int FocusedRow() const;    // -1 when no row is focused
    int FocusedColumn() const; // -1 when none

    // Sorting by header click (left button on a column).
    void HeaderClick(Qt::MouseButton button, int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortOrder; }
    static int CompareRows(const TGridData& a, const TGridData& b, int column);

    // In-place editing. The owner may refuse an edit (default: allowed) and
    // receives the accepted text; the adapter never changes a cell itself.
    std::function<bool(int row, int column)> OnEditing;
    std::function<void(int row, int column, const QString& text)> OnNewText;
    void EditCell(int row, int column); // opens the editor on that cell if allowed
    bool IsEditing() const;

Q_SIGNALS:
    void Clicked();       // a cell was clicked (focused row and column already set)
    void DoubleClicked(); // a cell was double-clicked

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyGridOptions();
    void AttachEvents();
    void ApplyColumnLayout(int column);
    void SyncSortIndicator();
    void KeepNoFocusedRow();
    void QueueNewText(int row, int column, const QString& text);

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
    bool m_editAsked = false; // EditCell is opening an editor the owner has allowed
    quint64 m_generation = 0; // counts row reloads; a late edit of a replaced row is dropped
    friend class GridModel;
    friend class GridDelegate;
};

// True for texts of digits with at most one inner point ("10", "2.5"; not ".5", "5.", "1.2.3").
bool IsNumeric(const QString& text);

// Saves what the grid shows as a tab-separated text file chosen in a save
// dialog (visible columns in definition order, TAB after every field, CR LF
// after every line), in the export encoding.
void ExportGridToText(TVirtualTreeAdapter* grid, const QString& fileName);

// The encoding of exported files: the system's legacy code page by default
// ("UTF-8" on a UTF-8 locale); "GBK" gives what spreadsheet users on a
// Chinese Windows desktop expect.
QByteArray ExportCodec();
void SetExportCodec(const QByteArray& codec);

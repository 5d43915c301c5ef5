/*
 * Tests the adapter that drives a QTableView: how CompareRows orders cell texts, which texts
 * IsNumeric accepts, how rows store cells, header-click sorting, searching, update brackets,
 * selection and focus, tooltips, and in-place editing handed to owner callbacks. The Grid helper
 * builds a shown view whose captioned columns are added inside one BeginUpdate/EndUpdate bracket,
 * fills it through FillGrid, and reads a column back in row order. Each test then checks the
 * adapter through its own getters and through the view's model, header and selection model.
 * Editing tests install the OnEditing and OnNewText callbacks and drive the view's own editor with
 * simulated keys and mouse clicks.
 */
#include "TestSupport.h"

#include "util/Dialogs.h"
#include "util/uVirtualTreeHelper.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <memory>

namespace {

// Builds a row with a single filled cell, so CompareRows can be fed the same column of two rows.
TGridData rowWith(int column, const QString& text) {
    TGridData row;
    row.SetCell(column, text);
    return row;
}

// A shown grid with the given columns (all visible unless listed in `hidden`).
struct Grid {
    // Declared before the adapter, so the adapter, destroyed first in reverse declaration order,
    // never outlives the view it drives.
    QTableView view;
    std::unique_ptr<TVirtualTreeAdapter> adapter;

    // Captions run C0, C1, … and every column is 80 wide. The view is resized and shown so that
    // visualRect, mouse positions and scrolling have real geometry to work on.
    explicit Grid(int columns, bool sortable = true, QList<int> hidden = {}) {
        adapter = std::make_unique<TVirtualTreeAdapter>(&view, sortable);
        adapter->BeginUpdate();
        for (int c = 0; c < columns; ++c)
            adapter->AddColumn(QStringLiteral("C%1").arg(c), 80, !hidden.contains(c));
        adapter->EndUpdate();
        view.resize(500, 300);
        view.show();
    }

    // Replaces the whole content; later tests show a load restores fill order and keeps column
    // widths and hidden columns.
    void load(const QList<QStringList>& rows) { FillGrid(adapter.get(), rows); }

    // GetCell takes the column first and the row second, the reverse of the loop's order here.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < adapter->GetRowCount(); ++r)
            out << adapter->GetCell(c, r);
        return out;
    }

    // Viewport coordinates, used as the target of simulated mouse clicks and tooltip help events.
    QPoint cellCentre(int row, int column) const {
        return view.visualRect(view.model()->index(row, column)).center();
    }

    // Only a QLineEdit that is a direct child of the viewport counts as the open editor; the
    // result is null when no editor is open.
    QLineEdit* editor() const {
        return view.viewport()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the expected sign of CompareRows(a, b) for two rows holding a and b in the
    // same column.
    void compareRows_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("9 before 10") << "9"
                                     << "10" << -1;
        QTest::newRow("2.5 before 9") << "2.5"
                                      << "9" << -1;
        QTest::newRow("10 after 2.5") << "10"
                                      << "2.5" << 1;
        // Numeric pairs match rounding the difference a−b half to even and taking its sign: 9−9.5
        // = −0.5 rounds to 0 (equal), 9−9.6 = −0.6 rounds to −1, and 11.5−10 = 1.5 rounds to 2.
        QTest::newRow("9 equals 9.5 (half to even)") << "9"
                                                     << "9.5" << 0;
        QTest::newRow("9 before 9.6") << "9"
                                      << "9.6" << -1;
        QTest::newRow("10 equals 10.5") << "10.5"
                                        << "10" << 0;
        QTest::newRow("11.5 after 10 (1.5 rounds to 2)") << "11.5"
                                                         << "10" << 1;
        QTest::newRow("1.2 equals 1.6") << "1.2"
                                        << "1.6" << 0;
        // A text that fails IsNumeric makes the pair compare as text, so "1.2.3" and "1.3" are
        // compared character by character: '2' comes before '3'.
        QTest::newRow("1.2.3 is text") << "1.2.3"
                                       << "1.3" << -1;
        QTest::newRow(".5 is text") << ".5"
                                    << "0" << -1;
        QTest::newRow("5. is text") << "5."
                                    << "5" << 1;
        // Only one side numeric is still a text comparison: '1' comes before '9'.
        QTest::newRow("numeric against text compares as text") << "10"
                                                               << "9a" << -1;
        QTest::newRow("abc equals ABC") << "abc"
                                        << "ABC" << 0;
        // Letters are folded to capitals before comparing: "abd" becomes "ABD", which sorts after
        // "ABC".
        QTest::newRow("abd after ABC") << "abd"
                                       << "ABC" << 1;
        QTest::newRow("shorter prefix first") << "ab"
                                              << "ABC" << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << -1;
        // Characters outside a-z are not folded, so these two compare by their raw code units and
        // the higher one sorts after.
        QTest::newRow("only a-z fold") << QString(QChar(0xE4)) << QString(QChar(0xC4)) << 1;
        // Folding goes to capitals: "a" becomes "A", whose code unit is below '_'.
        QTest::newRow("underscore after capitals") << "_"
                                                   << "a" << 1;
        QTest::newRow("by code unit, no collation") << "张"
                                                    << "李" << -1;
        // Null strings, standing for cells never set, compare equal.
        QTest::newRow("missing cell is empty") << QString() << QString() << 0;
    }
    void compareRows() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign of CompareRows is specified, so the result is reduced to −1, 0 or 1.
        auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(TVirtualTreeAdapter::CompareRows(rowWith(3, a), rowWith(3, b), 3)), sign);
        // Swapping the rows must negate the sign, so every case also checks that the ordering is
        // antisymmetric.
        QCOMPARE(sgn(TVirtualTreeAdapter::CompareRows(rowWith(3, b), rowWith(3, a), 3)), -sign);
        // No column: always equal.
        QCOMPARE(TVirtualTreeAdapter::CompareRows(rowWith(3, a), rowWith(3, b), -1), 0);
    }

    // Only ASCII digits pass, with at most one point that has digits on both sides; signs, blanks,
    // exponents, grouping and full-width digits all fail, and so does the empty text.
    void isNumeric_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("integer") << "10" << true;
        QTest::newRow("decimal") << "2.5" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("leading point") << ".5" << false;
        QTest::newRow("trailing point") << "5." << false;
        QTest::newRow("point only") << "." << false;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("plus") << "+1" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("exponent") << "1e5" << false;
        QTest::newRow("grouping") << "1,000" << false;
        QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    }
    void isNumeric() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(IsNumeric(text), numeric);
    }

    // A row's cell vector grows just far enough to hold the highest column written with text, and
    // no further.
    void rowsStoreOnlyTheCellsTheyUse() {
        TGridData row;
        row.SetCell(2, QStringLiteral("x"));
        QCOMPARE(row.cells.size(), 3);
        QCOMPARE(row.cells.capacity(), 3);
        row.SetCell(40, QString()); // an empty text beyond the used cells needs no storage
        QCOMPARE(row.cells.size(), 3);
        // Column 51 lies past the columns a row can hold (it is out of range in findRow and
        // SetCell too), so this write changes nothing.
        row.SetCell(51, QStringLiteral("y"));
        QCOMPARE(row.cells.size(), 3);
        QCOMPARE(row.Cell(2), QStringLiteral("x"));
        QCOMPARE(row.Cell(40), QString());
    }

    // The sort direction toggles on every sorting click, whatever the column, and the very first
    // click gives descending.
    void firstHeaderClickSortsDescendingThenFlips() {
        TestEnv env;
        Grid g(2);
        g.load({{"10", "b"}, {"9", "a"}, {"2.5", "c"}});
        // HeaderClick(button, column) is the entry point that real header clicks reach, as the
        // next test shows with the mouse.
        g.adapter->HeaderClick(Qt::LeftButton, 0);
        QCOMPARE(g.column(0), QStringList({"10", "9", "2.5"}));
        QCOMPARE(g.adapter->SortColumn(), 0);
        QCOMPARE(g.adapter->SortDirection(), Qt::DescendingOrder);
        // The header's sort indicator mirrors the adapter's sort column and direction.
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // A click on another column flips again: ascending.
        g.adapter->HeaderClick(Qt::LeftButton, 1);
        QCOMPARE(g.column(1), QStringList({"a", "b", "c"}));
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The third click flips the direction back to descending, now on column 0 again.
        g.adapter->HeaderClick(Qt::LeftButton, 0);
        QCOMPARE(g.column(0), QStringList({"10", "9", "2.5"}));
    }

    // Real mouse clicks are aimed 10 px into section 0 of the header viewport and must follow the
    // same toggle rule as HeaderClick.
    void realHeaderClicksFollowTheSameRule() {
        TestEnv env;
        Grid g(2);
        g.load({{"2.5"}, {"10"}, {"9"}});
        QHeaderView* header = g.view.horizontalHeader();
        const QPoint section0(header->sectionViewportPosition(0) + 10, 10);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section0);
        QCOMPARE(g.column(0), QStringList({"10", "9", "2.5"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section0);
        QCOMPARE(g.column(0), QStringList({"2.5", "9", "10"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(header->sortIndicatorSection(), 0);
        // A right click changes nothing.
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, section0);
        QCOMPARE(g.column(0), QStringList({"2.5", "9", "10"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    // Each row is a click that must leave rows, sort column and direction untouched.
    void headerClicksThatChangeNothing_data() {
        QTest::addColumn<bool>("sortable");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("column");
        QTest::newRow("not sortable") << false << int(Qt::LeftButton) << 0;
        QTest::newRow("right button") << true << int(Qt::RightButton) << 0;
        // Column −1 is a click on the header space beside the last section.
        QTest::newRow("beside the last column") << true << int(Qt::LeftButton) << -1;
    }
    void headerClicksThatChangeNothing() {
        QFETCH(bool, sortable);
        QFETCH(int, button);
        QFETCH(int, column);
        TestEnv env;
        Grid g(1, sortable);
        g.load({{"b"}, {"a"}, {"c"}});
        g.adapter->HeaderClick(Qt::MouseButton(button), column);
        QCOMPARE(g.column(0), QStringList({"b", "a", "c"}));
        QCOMPARE(g.adapter->SortColumn(), -1);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), -1);
        // The direction did not flip: a real sortable click later still starts descending.
        g.adapter->SetSortable(true);
        g.adapter->HeaderClick(Qt::LeftButton, 0);
        QCOMPARE(g.column(0), QStringList({"c", "b", "a"}));
    }

    // Equal keys keep their fill order, and every cell of a row moves with the sorted cell.
    void sortingIsStableAndKeepsRowsTogether() {
        TestEnv env;
        Grid g(2);
        g.load({{"abc", "1"}, {"x", "2"}, {"ABC", "3"}, {"abd", "4"}, {"9", "5"}, {"9.5", "6"}});
        g.adapter->HeaderClick(Qt::LeftButton, 0); // descending
        g.adapter->HeaderClick(Qt::LeftButton, 0); // ascending
        // "9" and "9.5" compare equal and stay in fill order; they sort before the texts because
        // '9' is below 'A'; "abc" and "ABC" are equal and keep fill order through both sorts.
        QCOMPARE(g.column(0), QStringList({"9", "9.5", "abc", "ABC", "abd", "x"}));
        QCOMPARE(g.column(1), QStringList({"5", "6", "1", "3", "4", "2"}));
    }

    // After sorting descending to c, b, a, the focused and selected row "b" has moved from row 0
    // to row 1.
    void focusAndSelectionFollowTheirRowsWhenSorting() {
        TestEnv env;
        Grid g(1);
        g.load({{"b"}, {"a"}, {"c"}});
        g.adapter->SelectRow(0, true); // "b"
        g.adapter->HeaderClick(Qt::LeftButton, 0);
        QCOMPARE(g.adapter->FocusedRow(), 1);
        QCOMPARE(g.adapter->GetCell(0, g.adapter->FocusedRow()), QStringLiteral("b"));
        QVERIFY(g.view.selectionModel()->isRowSelected(1, QModelIndex()));
    }

    // Sorting is applied only on a click, never kept up on later changes.
    void rowsAddedAfterSortingStayAtTheEndAndReloadsKeepFillOrder() {
        TestEnv env;
        Grid g(1);
        g.load({{"b"}, {"a"}, {"c"}});
        g.adapter->HeaderClick(Qt::LeftButton, 0);
        // The new row is appended at position 3 and is not sorted into place.
        g.adapter->AddRows(1);
        g.adapter->SetCell(0, 3, QStringLiteral("z"));
        QCOMPARE(g.column(0), QStringList({"c", "b", "a", "z"}));
        // A reload shows the rows in fill order again even though the header still shows a sort
        // indicator.
        g.load({{"b"}, {"a"}, {"c"}});
        QCOMPARE(g.column(0), QStringList({"b", "a", "c"}));
        // The header keeps its sort column and direction.
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // FindRow(column, text, partial) returns the row of a match, or −1 when there is none.
    void findRow_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("row");
        // "ann" is found case-insensitively in both "Anna" (row 0) and "Joanna" (row 2); the last
        // match, row 2, is returned.
        QTest::newRow("last of two matches") << 1 << "ann" << true << 2;
        QTest::newRow("other letter case") << 1 << "XABCY" << true << 3;
        QTest::newRow("abc finds xABCy") << 1 << "abc" << true << 3;
        // A partial search for empty text matches nothing, while a whole-text search for it finds
        // the empty cell of row 4.
        QTest::newRow("empty text, partial") << 1 << "" << true << -1;
        QTest::newRow("empty text, whole matches an empty cell") << 1 << "" << false << 4;
        QTest::newRow("whole text") << 1 << "ANNA" << false << 0;
        QTest::newRow("whole text needs equality") << 1 << "ann" << false << -1;
        QTest::newRow("no match") << 1 << "zzz" << true << -1;
        // A column past the supported range finds nothing.
        QTest::newRow("column 51") << 51 << "ann" << true << -1;
        QTest::newRow("hidden column searchable") << 0 << "3" << false << 2;
        // Only ASCII letters are folded, so the capital does not match the small letter in row 5.
        QTest::newRow("non-ASCII letters are not folded") << 1 << QStringLiteral("É") << true << -1;
    }
    void findRow() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, partial);
        QFETCH(int, row);
        TestEnv env;
        // Column 0 holds ids and is hidden, yet FindRow still searches it.
        Grid g(2, true, {0});
        g.load({{"1", "Anna"},
                {"2", "Bob"},
                {"3", "Joanna"},
                {"4", "xABCy"},
                {"5", ""},
                {"6", QStringLiteral("é")}});
        QCOMPARE(g.adapter->FindRow(column, text, partial), row);
    }

    void findRowOnAnEmptyGrid() {
        TestEnv env;
        Grid g(2);
        QCOMPARE(g.adapter->FindRow(1, QString(), false), -1);
    }

    // SetCell(column, row, text) ignores any column or row out of range: it emits no signal and
    // adds no row.
    void setCellOutOfRangeChangesNothing() {
        TestEnv env;
        Grid g(2);
        g.load({{"a", "b"}});
        QSignalSpy changed(g.view.model(), &QAbstractItemModel::dataChanged);
        g.adapter->SetCell(51, 0, QStringLiteral("x"));
        // Row 1 equals the row count of one, so it is already past the end.
        g.adapter->SetCell(0, 1, QStringLiteral("x")); // row position == row count
        g.adapter->SetCell(0, -1, QStringLiteral("x"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(g.adapter->GetRowCount(), 1);
        QCOMPARE(g.column(0), QStringList({"a"}));
        QCOMPARE(g.adapter->GetCell(51, 0), QString());
        QCOMPARE(g.adapter->GetCell(0, 1), QString());
        // In range: that row is repainted.
        g.adapter->SetCell(1, 0, QStringLiteral("c"));
        // A valid write emits exactly one dataChanged.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(g.adapter->GetCell(1, 0), QStringLiteral("c"));
        // The view's model reads the new text straight from the adapter.
        QCOMPARE(g.view.model()->index(0, 1).data().toString(), QStringLiteral("c"));
    }

    // Brackets nest, and inside them the adapter emits no row or data signals; the outermost
    // EndUpdate emits a single modelReset instead.
    void aLoadResetsTheViewOnceAndKeepsTheColumns() {
        TestEnv env;
        Grid g(3, true, {1});
        g.view.setColumnWidth(2, 123); // the user resized a column
        QSignalSpy resets(g.view.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(g.view.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(g.view.model(), &QAbstractItemModel::dataChanged);
        g.adapter->BeginUpdate();
        g.adapter->BeginUpdate(); // nested
        // A thousand appended rows and a thousand cell writes, all within the bracket.
        g.adapter->AddRows(1000);
        for (int r = 0; r < 1000; ++r)
            g.adapter->SetCell(0, r, QString::number(r));
        g.adapter->EndUpdate();
        QCOMPARE(resets.count(), 0); // not yet: only the outermost EndUpdate
        g.adapter->EndUpdate();
        QCOMPARE(resets.count(), 1);
        // Neither AddRows nor SetCell signalled while the bracket was open.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(g.view.model()->rowCount(), 1000);
        QVERIFY(g.view.isColumnHidden(1));
        QVERIFY(!g.view.isColumnHidden(0));
        // Column 0 keeps the width it was created with, and the width the user set on column 2
        // survives the reset.
        QCOMPARE(g.view.columnWidth(0), 80);
        QCOMPARE(g.view.columnWidth(2), 123);
        g.adapter->EndUpdate(); // unbalanced: ignored
        g.adapter->AddRows(2);  // outside a bracket rows arrive one insert at a time
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(g.view.model()->rowCount(), 1002);
    }

    // Fixed appearance: header height 25, 10-point fonts, rows 22 high, no row header, grid lines,
    // movable and interactive sections, no last-section stretch, whole-row extended selection.
    void gridLooks() {
        TestEnv env;
        Grid g(4, true, {1});
        g.load({{"1", "7", "a", "b"}});
        QHeaderView* header = g.view.horizontalHeader();
        QVERIFY(header->isVisible());
        QCOMPARE(header->height(), 25);
        QCOMPARE(header->font().pointSize(), 10);
        QCOMPARE(g.view.font().pointSize(), 10);
        QCOMPARE(g.view.rowHeight(0), 22);
        QVERIFY(!g.view.verticalHeader()->isVisible());
        QVERIFY(g.view.showGrid());
        QVERIFY(header->sectionsMovable());
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(!header->stretchLastSection());
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(g.view.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(g.view.selectionMode(), QAbstractItemView::ExtendedSelection);
        // Captions given to AddColumn are what the model reports as horizontal header data.
        QCOMPARE(g.view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("C2"));
        QCOMPARE(g.adapter->ColumnCount(), 4);
        QVERIFY(!g.adapter->ColumnVisible(1));
        QCOMPARE(g.adapter->ColumnCaption(3), QStringLiteral("C3"));
    }

    // A tooltip appears only for a cell whose text is cut off, and it shows the whole text.
    void aCutOffTextIsShownWholeInATooltip() {
        TestEnv env;
        Grid g(2);
        const QString longText(60, QLatin1Char('W'));
        g.load({{longText, "ok"}});
        // Hides any earlier tooltip and waits up to 100 × 20 ms for it to close, then sends the
        // ToolTip help event that a hover would produce, so hover timing plays no part.
        auto tipAt = [&](int column) -> QString {
            QToolTip::hideText();
            for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
                QTest::qWait(20);
            const QPoint pos = g.cellCentre(0, column);
            QHelpEvent help(QEvent::ToolTip, pos, g.view.viewport()->mapToGlobal(pos));
            QCoreApplication::sendEvent(g.view.viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // Sixty 'W's cannot fit in an 80 px column.
        QVERIFY(tipAt(0).contains(longText));
        QCOMPARE(tipAt(1), QString()); // fits: no tooltip
    }

    // Clearing the columns drops the sort column and the header indicator while every row stays.
    void clearColumnsForgetsTheSortColumn() {
        TestEnv env;
        Grid g(2);
        g.load({{"a"}, {"b"}});
        g.adapter->HeaderClick(Qt::LeftButton, 1);
        g.adapter->ClearColumns();
        QCOMPARE(g.adapter->ColumnCount(), 0);
        QCOMPARE(g.adapter->SortColumn(), -1);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(g.adapter->GetRowCount(), 2); // rows stay
        // Cells are kept by column index, so the new column 0 shows the texts the old column 0
        // held.
        g.adapter->AddColumn(QStringLiteral("N"), 40, true);
        QCOMPARE(g.view.columnWidth(0), 40);
        QCOMPARE(g.adapter->GetCell(0, 1), QStringLiteral("b"));
    }

    // SelectRow(row, select) focuses the row and scrolls it into view; it selects or deselects
    // only that row and leaves the others alone.
    void selectRowFocusesAndKeepsOtherSelections() {
        TestEnv env;
        Grid g(2, true, {0});
        QList<QStringList> rows;
        for (int i = 0; i < 200; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("n%1").arg(i)};
        g.load(rows);
        g.adapter->SelectRow(3, true);
        g.adapter->SelectRow(150, true);
        QCOMPARE(g.adapter->FocusedRow(), 150);
        QCOMPARE(g.adapter->FocusedColumn(), 1); // a shown column, not the hidden id
        QVERIFY(g.view.selectionModel()->isRowSelected(3, QModelIndex()));
        QVERIFY(g.view.selectionModel()->isRowSelected(150, QModelIndex()));
        QVERIFY(g.view.viewport()->rect().contains(g.cellCentre(150, 1))); // scrolled into view
        // Deselecting still moves the focus to the row.
        g.adapter->SelectRow(3, false);
        QCOMPARE(g.adapter->FocusedRow(), 3);
        QVERIFY(!g.view.selectionModel()->isRowSelected(3, QModelIndex()));
        QVERIFY(g.view.selectionModel()->isRowSelected(150, QModelIndex()));
        // Rows −1 and 200 are out of range and are ignored, so the focus stays on row 3.
        g.adapter->SelectRow(-1, true);
        g.adapter->SelectRow(200, true);
        QCOMPARE(g.adapter->FocusedRow(), 3);
        g.adapter->SelectLastRow();
        QCOMPARE(g.adapter->FocusedRow(), 199);
        QVERIFY(g.view.selectionModel()->isRowSelected(199, QModelIndex()));
    }

    // With no rows there is nothing to focus, and both the focused row and the focused column stay
    // −1.
    void selectLastRowOnAnEmptyGridDoesNothing() {
        TestEnv env;
        Grid g(2);
        g.adapter->SelectLastRow();
        QCOMPARE(g.adapter->FocusedRow(), -1);
        QCOMPARE(g.adapter->FocusedColumn(), -1);
    }

    // The view would quietly make the first row current when it gets the keyboard
    // focus; with no focus rectangle that row looks unpicked, yet windows act on it.
    void gettingTheKeyboardFocusPicksNoRow_data() {
        // The reloaded case selects a row first, so a current index exists before the new load.
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("first load") << false;
        QTest::newRow("after a reload") << true;
    }
    void gettingTheKeyboardFocusPicksNoRow() {
        QFETCH(bool, reloaded);
        TestEnv env;
        Grid g(2);
        QLineEdit other;
        other.show();
        g.load({{"a", "b"}, {"c", "d"}});
        if (reloaded) {
            g.adapter->SelectRow(1, true);
            g.load({{"e", "f"}, {"g", "h"}});
        }
        // The view's window must be active for setFocus to give it the keyboard focus.
        QApplication::setActiveWindow(&g.view);
        g.view.setFocus(Qt::TabFocusReason);
        QVERIFY(g.view.hasFocus());
        QCOMPARE(g.adapter->FocusedRow(), -1);
        // The keyboard still picks a row.
        QTest::keyClick(&g.view, Qt::Key_Down);
        QCOMPARE(g.adapter->FocusedRow(), 0);
        QVERIFY(g.view.selectionModel()->isRowSelected(0, QModelIndex()));
    }

    // Clicked and DoubleClicked are the adapter's own signals, and a click also sets the focused
    // row and column.
    void clickedAndDoubleClickedSignals() {
        TestEnv env;
        Grid g(2);
        g.load({{"a", "b"}, {"c", "d"}});
        QSignalSpy clicked(g.adapter.get(), &TVirtualTreeAdapter::Clicked);
        QSignalSpy doubleClicked(g.adapter.get(), &TVirtualTreeAdapter::DoubleClicked);
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(1, 1));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(g.adapter->FocusedRow(), 1);
        QCOMPARE(g.adapter->FocusedColumn(), 1); // the focused column follows the click
        // A real double click: press, release, then the double-click press.
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 0));
        QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 0));
        QCOMPARE(doubleClicked.count(), 1);
        // Only the plain click before the double click counts as a second Clicked; the
        // double-click sequence adds DoubleClicked alone.
        QCOMPARE(clicked.count(), 2);
    }

    // Editing ------------------------------------------------------------

    void acceptedTextGoesToTheOwnerAndTheCellStays_data() {
        QTest::addColumn<int>("key"); // 0 = focus loss
        QTest::addColumn<bool>("handed");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("focus loss") << 0 << true;
        QTest::newRow("Esc drops") << int(Qt::Key_Escape) << false;
    }
    // The accepted text is handed to OnNewText as row/column/text; the adapter never writes it
    // into the cell itself.
    void acceptedTextGoesToTheOwnerAndTheCellStays() {
        QFETCH(int, key);
        QFETCH(bool, handed);
        TestEnv env;
        Grid g(3);
        QLineEdit other;
        other.show();
        g.load({{"1", "x", "old"}});
        QStringList received;
        g.adapter->OnNewText = [&](int row, int column, const QString& text) {
            received << QStringLiteral("%1/%2/%3").arg(row).arg(column).arg(text);
        };
        g.view.activateWindow();
        // EditCell takes the row first and the column second, unlike SetCell and GetCell.
        g.adapter->EditCell(0, 2);
        QVERIFY(g.adapter->IsEditing());
        QLineEdit* editor = g.editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("old"));
        // Selecting all makes the typed keys replace "old".
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("new"));
        if (key == 0) {
            // The focus loss is simulated by sending a FocusOut event straight to the editor.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(editor, &out);
        } else {
            QTest::keyClick(editor, Qt::Key(key));
        }
        // The editor closes later, and the text reaches OnNewText after it has closed, so pending
        // events are processed before the check.
        QTRY_VERIFY(!g.adapter->IsEditing());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(received, handed ? QStringList({"0/2/new"}) : QStringList());
        QCOMPARE(g.adapter->GetCell(2, 0), QStringLiteral("old")); // never changed by the adapter
    }

    // Closing the editor on unchanged text hands nothing to OnNewText.
    void anEditorLeftWithoutTypingHandsNothingOver() {
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "old"}});
        int calls = 0;
        g.adapter->OnNewText = [&](int, int, const QString&) { ++calls; };
        g.adapter->EditCell(0, 2);
        QTest::keyClick(g.editor(), Qt::Key_Return);
        QTRY_VERIFY(!g.adapter->IsEditing());
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    // OnEditing(row, column) decides whether an editor may open; EditCell and F2 both ask it.
    void theOwnerRefusesOrAllowsEachEdit() {
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}});
        QList<int> asked;
        g.adapter->OnEditing = [&](int, int column) {
            asked << column;
            return column == 2;
        };
        g.adapter->EditCell(0, 1);
        QVERIFY(!g.adapter->IsEditing());
        QVERIFY(!g.editor());
        g.adapter->EditCell(0, 2);
        QVERIFY(g.adapter->IsEditing());
        QCOMPARE(asked, QList<int>({1, 2}));
        // F2 asks too.
        QTest::keyClick(g.editor(), Qt::Key_Escape);
        QVERIFY(!g.adapter->IsEditing());
        // F2 applies to the current index, here column 0, which the owner refuses.
        g.view.setCurrentIndex(g.view.model()->index(0, 0));
        QTest::keyClick(&g.view, Qt::Key_F2);
        QVERIFY(!g.adapter->IsEditing());
        QCOMPARE(asked, QList<int>({1, 2, 0}));
    }

    // Tab in an editor moves on to the next cell and opens its editor: the owner decides there too.
    void movingOnFromAnEditorAsksTheOwner_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("allowed");
        QTest::addColumn<int>("column"); // the cell reached
        QTest::addColumn<bool>("editing");
        // From column 1, Tab reaches column 2 and Backtab reaches column 0; the focus moves even
        // when the owner refuses the editor there.
        QTest::newRow("Tab to a refused cell") << int(Qt::Key_Tab) << QList<int>{1} << 2 << false;
        QTest::newRow("Backtab to a refused cell")
            << int(Qt::Key_Backtab) << QList<int>{1} << 0 << false;
        QTest::newRow("Tab to an allowed cell")
            << int(Qt::Key_Tab) << QList<int>{1, 2} << 2 << true;
    }
    void movingOnFromAnEditorAsksTheOwner() {
        QFETCH(int, key);
        QFETCH(QList<int>, allowed);
        QFETCH(int, column);
        QFETCH(bool, editing);
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}, {"2", "y", "b"}});
        QList<int> asked;
        g.adapter->OnEditing = [&](int, int c) {
            asked << c;
            return allowed.contains(c);
        };
        QApplication::setActiveWindow(&g.view);
        // Column 1 is allowed in every case, so the first editor always opens.
        g.adapter->EditCell(0, 1);
        QVERIFY(g.editor());
        g.editor()->setFocus();
        QTest::keyClick(g.editor(), Qt::Key(key));
        QCoreApplication::processEvents();
        QCOMPARE(g.adapter->FocusedColumn(), column);
        QCOMPARE(g.adapter->IsEditing(), editing);
        // The first answer comes from EditCell; the second from the editor that the move tries to
        // open.
        QCOMPARE(asked, QList<int>({1, column}));
    }

    // OnNewText may reload the grid and show a dialog without breaking the edit that is ending or
    // the ones after it.
    void anOwnerMayReloadTheGridFromItsHandler() {
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}, {"2", "y", "b"}});
        QStringList received;
        g.adapter->OnNewText = [&](int row, int, const QString& text) {
            // Reads column 1 of the edited row before the reload, giving "y".
            received << g.adapter->GetCell(1, row) + "=" + text;
            g.load({{"1", "x", text}, {"2", "y", "b"}});
            ShowError(QStringLiteral("shown from the handler"));
        };
        g.adapter->EditCell(1, 2);
        QTest::keyClicks(g.editor(), QStringLiteral("c"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        QTRY_COMPARE(received, QStringList({"y=c"})); // the editor opens with its text selected
        // Row 0 holds "c" because the handler's own load put the text there.
        QCOMPARE(g.adapter->GetCell(2, 0), QStringLiteral("c"));
        QCOMPARE(Dialogs::Script::Texts(Dialogs::Kind::Error),
                 QStringList({"shown from the handler"}));
        // The grid still works: another edit goes through.
        g.adapter->EditCell(1, 2);
        QVERIFY(g.adapter->IsEditing());
    }

    // When the grid is reloaded after Return but before the accepted text arrives, the edit is
    // dropped.
    void anEditOfARowReplacedMeanwhileIsDropped() {
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}});
        int calls = 0;
        g.adapter->OnNewText = [&](int, int, const QString&) { ++calls; };
        g.adapter->EditCell(0, 2);
        QTest::keyClicks(g.editor(), QStringLiteral("b"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        // The reload takes the closing editor away from the view; these two Qt warnings are
        // expected so they do not fail the test.
        QTest::ignoreMessage(QtWarningMsg, "QAbstractItemView::commitData called with an editor "
                                           "that does not belong to this view");
        QTest::ignoreMessage(QtWarningMsg, "QAbstractItemView::closeEditor called with an editor "
                                           "that does not belong to this view");
        g.load({{"9", "z", "q"}}); // reloaded before the accepted text arrived
        QTRY_VERIFY(!g.adapter->IsEditing());
        QCoreApplication::processEvents();
        // OnNewText never ran for the replaced row.
        QCOMPARE(calls, 0);
    }

    // A click on the already-focused cell opens its editor after a delay; a click on any other
    // cell only focuses it.
    void aClickOnTheFocusedCellOpensItsEditorLater() {
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}, {"2", "y", "b"}});
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(1, 2));
        QCoreApplication::processEvents();
        QVERIFY(!g.adapter->IsEditing()); // the first click only focuses
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(1, 2));
        QVERIFY(!g.adapter->IsEditing()); // not at once
        // Up to 5000 ms is allowed for the delayed editor to appear.
        QTRY_VERIFY_WITH_TIMEOUT(g.adapter->IsEditing(), 5000);
        QCOMPARE(g.editor()->text(), QStringLiteral("b"));
    }

    // Two clicks start the delayed editor; the double click that follows must cancel it.
    void aDoubleClickCancelsTheDelayedEditor() {
        TestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}});
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 2));
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 2));
        QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 2));
        // Waits 1500 ms before checking that no editor has opened.
        QTest::qWait(1500);
        QVERIFY(!g.adapter->IsEditing());
    }
};

// Builds the application object and runs every private slot in turn; the moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGrid)
#include "test_grid.moc"

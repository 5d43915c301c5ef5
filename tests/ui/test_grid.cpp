/*
 * Exercises GridAdapter in two ways: through its static row comparison, isNumeric and GridRow
 * storage, and through a shown QTableView driven by direct calls and by synthetic mouse, key,
 * focus and help events. The Grid helper creates the adapter, adds columns C0, C1 and onward at
 * width 80 inside one beginUpdate/endUpdate bracket, shows the view and loads rows through
 * fillGrid. Tests read results back column by column. Sorting tests check the header's sort
 * indicator as well as the row order. Editing tests hook onEditing and onNewText, then wait with
 * QTRY macros and processEvents, because the editor closes and hands its text over after the
 * triggering key or focus event.
 */
#include "TestSupport.h"

#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/common/MessageBoxes.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <memory>

namespace {

// Stores the text at one column only, so compareRows sees just that column; an empty text stores
// nothing, which is how the missing-cell row gets two empty rows.
GridRow rowWith(int column, const QString& text) {
    GridRow row;
    row.setCell(column, text);
    return row;
}

// A shown grid with the given columns (all visible unless listed in `hidden`).
struct Grid {
    QTableView view;
    std::unique_ptr<GridAdapter> adapter;

    // The third addColumn argument is false for each index listed in hidden, so hidden columns
    // still exist and count towards columnCount.
    explicit Grid(int columns, bool sortable = true, QList<int> hidden = {}) {
        adapter = std::make_unique<GridAdapter>(&view, sortable);
        adapter->beginUpdate();
        for (int c = 0; c < columns; ++c)
            adapter->addColumn(QStringLiteral("C%1").arg(c), 80, !hidden.contains(c));
        adapter->endUpdate();
        // Showing the view gives it geometry, so visualRect, mouse clicks, tooltips and scrolling
        // have real coordinates to work with.
        view.resize(500, 300);
        view.show();
    }

    void load(const QList<QStringList>& rows) { fillGrid(adapter.get(), rows); }

    // The adapter's cell accessors take the column first and the row second, unlike
    // QAbstractItemModel::index.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < adapter->rowCount(); ++r)
            out << adapter->cell(c, r);
        return out;
    }

    QPoint cellCentre(int row, int column) const {
        return view.visualRect(view.model()->index(row, column)).center();
    }

    // Returns null when no editor is open, which the refusal tests rely on.
    QLineEdit* editor() const {
        return view.viewport()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareRows_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Both numeric: the expected signs match rounding a minus b half to even, so 9 vs 9.5
        // gives -0.5, which rounds to 0 (equal), and 11.5 vs 10 gives 1.5, which rounds to 2
        // (after).
        QTest::newRow("9 before 10") << "9"
                                     << "10" << -1;
        QTest::newRow("2.5 before 9") << "2.5"
                                      << "9" << -1;
        QTest::newRow("10 after 2.5") << "10"
                                      << "2.5" << 1;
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
        // When either side is not numeric, both compare as text by code unit: '2' before '3' here,
        // '.' (0x2E) before '0', and "5." after its prefix "5".
        QTest::newRow("1.2.3 is text") << "1.2.3"
                                       << "1.3" << -1;
        QTest::newRow(".5 is text") << ".5"
                                    << "0" << -1;
        QTest::newRow("5. is text") << "5."
                                    << "5" << 1;
        QTest::newRow("numeric against text compares as text") << "10"
                                                               << "9a" << -1;
        // Only ASCII a-z fold, and they fold to capitals: "a" becomes 'A' (0x41), which sorts
        // before '_' (0x5F), while ä (0xE4) stays after Ä (0xC4).
        QTest::newRow("abc equals ABC") << "abc"
                                        << "ABC" << 0;
        QTest::newRow("abd after ABC") << "abd"
                                       << "ABC" << 1;
        QTest::newRow("shorter prefix first") << "ab"
                                              << "ABC" << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << -1;
        QTest::newRow("only a-z fold") << QString(QChar(0xE4)) << QString(QChar(0xC4)) << 1;
        QTest::newRow("underscore after capitals") << "_"
                                                   << "a" << 1;
        QTest::newRow("by code unit, no collation") << "张"
                                                    << "李" << -1;
        QTest::newRow("missing cell is empty") << QString() << QString() << 0;
    }
    void compareRows() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign is asserted, so compareRows may return any magnitude.
        auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(GridAdapter::compareRows(rowWith(3, a), rowWith(3, b), 3)), sign);
        // Swapping the rows must flip the sign, which makes each data row also check the reverse
        // order.
        QCOMPARE(sgn(GridAdapter::compareRows(rowWith(3, b), rowWith(3, a), 3)), -sign);
        // No column: always equal.
        QCOMPARE(GridAdapter::compareRows(rowWith(3, a), rowWith(3, b), -1), 0);
    }

    void isNumeric_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        // Numeric means ASCII digits with at most one point that has a digit on both sides; signs,
        // blanks, exponents, grouping and full-width digits all fail.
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
        QCOMPARE(::isNumeric(text), numeric);
    }

    void rowsStoreOnlyTheCellsTheyUse() {
        GridRow row;
        row.setCell(2, QStringLiteral("x"));
        // Setting cell 2 sizes the row to exactly three cells, with no spare capacity.
        QCOMPARE(row.cells.size(), 3);
        QCOMPARE(row.cells.capacity(), 3);
        row.setCell(40, QString()); // an empty text beyond the used cells needs no storage
        QCOMPARE(row.cells.size(), 3);
        // Column 51 is dropped even with a non-empty text, leaving the row at three cells.
        row.setCell(51, QStringLiteral("y"));
        QCOMPARE(row.cells.size(), 3);
        QCOMPARE(row.cell(2), QStringLiteral("x"));
        QCOMPARE(row.cell(40), QString());
    }

    void firstHeaderClickSortsDescendingThenFlips() {
        UiTestEnv env;
        Grid g(2);
        g.load({{"10", "b"}, {"9", "a"}, {"2.5", "c"}});
        // The first sorting click is descending: numbers compare as numbers, so 10, 9, 2.5.
        g.adapter->headerClick(Qt::LeftButton, 0);
        QCOMPARE(g.column(0), QStringList({"10", "9", "2.5"}));
        QCOMPARE(g.adapter->sortColumn(), 0);
        QCOMPARE(g.adapter->sortDirection(), Qt::DescendingOrder);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // A click on another column flips again: ascending.
        g.adapter->headerClick(Qt::LeftButton, 1);
        QCOMPARE(g.column(1), QStringList({"a", "b", "c"}));
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        g.adapter->headerClick(Qt::LeftButton, 0);
        QCOMPARE(g.column(0), QStringList({"10", "9", "2.5"}));
    }

    void realHeaderClicksFollowTheSameRule() {
        UiTestEnv env;
        Grid g(2);
        g.load({{"2.5"}, {"10"}, {"9"}});
        QHeaderView* header = g.view.horizontalHeader();
        // Ten pixels into the first section, so the click lands on column 0's header.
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

    void headerClicksThatChangeNothing_data() {
        QTest::addColumn<bool>("sortable");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("column");
        QTest::newRow("not sortable") << false << int(Qt::LeftButton) << 0;
        QTest::newRow("right button") << true << int(Qt::RightButton) << 0;
        // Column -1 stands for a click on the empty header area right of the last section.
        QTest::newRow("beside the last column") << true << int(Qt::LeftButton) << -1;
    }
    void headerClicksThatChangeNothing() {
        QFETCH(bool, sortable);
        QFETCH(int, button);
        QFETCH(int, column);
        UiTestEnv env;
        Grid g(1, sortable);
        g.load({{"b"}, {"a"}, {"c"}});
        g.adapter->headerClick(Qt::MouseButton(button), column);
        QCOMPARE(g.column(0), QStringList({"b", "a", "c"}));
        QCOMPARE(g.adapter->sortColumn(), -1);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), -1);
        // The direction did not flip: a real sortable click later still starts descending.
        g.adapter->setSortable(true);
        g.adapter->headerClick(Qt::LeftButton, 0);
        QCOMPARE(g.column(0), QStringList({"c", "b", "a"}));
    }

    void sortingIsStableAndKeepsRowsTogether() {
        UiTestEnv env;
        Grid g(2);
        g.load({{"abc", "1"}, {"x", "2"}, {"ABC", "3"}, {"abd", "4"}, {"9", "5"}, {"9.5", "6"}});
        g.adapter->headerClick(Qt::LeftButton, 0); // descending
        g.adapter->headerClick(Qt::LeftButton, 0); // ascending
        // Equal keys keep fill order: abc (row 1) stays before ABC (row 3), and 9 before 9.5,
        // which compare equal after rounding.
        QCOMPARE(g.column(0), QStringList({"9", "9.5", "abc", "ABC", "abd", "x"}));
        // The second column moves with the first, so whole rows are reordered rather than single
        // cells.
        QCOMPARE(g.column(1), QStringList({"5", "6", "1", "3", "4", "2"}));
    }

    void focusAndSelectionFollowTheirRowsWhenSorting() {
        UiTestEnv env;
        Grid g(1);
        g.load({{"b"}, {"a"}, {"c"}});
        g.adapter->selectRow(0, true); // "b"
        g.adapter->headerClick(Qt::LeftButton, 0);
        // Descending order gives c, b, a, so the focused row b moves from position 0 to 1 and
        // keeps its selection.
        QCOMPARE(g.adapter->focusedRow(), 1);
        QCOMPARE(g.adapter->cell(0, g.adapter->focusedRow()), QStringLiteral("b"));
        QVERIFY(g.view.selectionModel()->isRowSelected(1, QModelIndex()));
    }

    void rowsAddedAfterSortingStayAtTheEndAndReloadsKeepFillOrder() {
        UiTestEnv env;
        Grid g(1);
        g.load({{"b"}, {"a"}, {"c"}});
        g.adapter->headerClick(Qt::LeftButton, 0);
        g.adapter->addRows(1);
        g.adapter->setCell(0, 3, QStringLiteral("z"));
        // The added row is not sorted in: z stays last even though a descending sort would place
        // it first.
        QCOMPARE(g.column(0), QStringList({"c", "b", "a", "z"}));
        g.load({{"b"}, {"a"}, {"c"}});
        // A reload shows the rows in fill order even though the header still shows a sort, as
        // checked below.
        QCOMPARE(g.column(0), QStringList({"b", "a", "c"}));
        // The header keeps its sort column and direction.
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void findRow_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("row");
        // Partial search returns the last matching row: ann matches Anna (0) and Joanna (2), and 2
        // is returned.
        QTest::newRow("last of two matches") << 1 << "ann" << true << 2;
        QTest::newRow("other letter case") << 1 << "XABCY" << true << 3;
        QTest::newRow("abc finds xABCy") << 1 << "abc" << true << 3;
        // An empty text never matches partially, yet whole matching finds the empty cell in row 4.
        QTest::newRow("empty text, partial") << 1 << "" << true << -1;
        QTest::newRow("empty text, whole matches an empty cell") << 1 << "" << false << 4;
        // Whole matching also ignores ASCII case: ANNA finds Anna.
        QTest::newRow("whole text") << 1 << "ANNA" << false << 0;
        QTest::newRow("whole text needs equality") << 1 << "ann" << false << -1;
        QTest::newRow("no match") << 1 << "zzz" << true << -1;
        QTest::newRow("column 51") << 51 << "ann" << true << -1;
        // Column 0 is hidden in this grid but still searched.
        QTest::newRow("hidden column searchable") << 0 << "3" << false << 2;
        QTest::newRow("non-ASCII letters are not folded") << 1 << QStringLiteral("É") << true << -1;
    }
    void findRow() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, partial);
        QFETCH(int, row);
        UiTestEnv env;
        Grid g(2, true, {0});
        g.load({{"1", "Anna"},
                {"2", "Bob"},
                {"3", "Joanna"},
                {"4", "xABCy"},
                {"5", ""},
                {"6", QStringLiteral("é")}});
        QCOMPARE(g.adapter->findRow(column, text, partial), row);
    }

    void findRowOnAnEmptyGrid() {
        UiTestEnv env;
        Grid g(2);
        QCOMPARE(g.adapter->findRow(1, QString(), false), -1);
    }

    void setCellOutOfRangeChangesNothing() {
        UiTestEnv env;
        Grid g(2);
        g.load({{"a", "b"}});
        // dataChanged is counted to show that out-of-range writes neither store text nor repaint.
        QSignalSpy changed(g.view.model(), &QAbstractItemModel::dataChanged);
        g.adapter->setCell(51, 0, QStringLiteral("x"));
        // Valid rows run from 0 to rowCount minus 1, so row 1 is already out of range with one row
        // loaded.
        g.adapter->setCell(0, 1, QStringLiteral("x")); // row position == row count
        g.adapter->setCell(0, -1, QStringLiteral("x"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(g.adapter->rowCount(), 1);
        QCOMPARE(g.column(0), QStringList({"a"}));
        QCOMPARE(g.adapter->cell(51, 0), QString());
        QCOMPARE(g.adapter->cell(0, 1), QString());
        // In range: that row is repainted.
        g.adapter->setCell(1, 0, QStringLiteral("c"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(g.adapter->cell(1, 0), QStringLiteral("c"));
        // The model sees column 1 of row 0, the same cell that setCell addressed with column
        // first.
        QCOMPARE(g.view.model()->index(0, 1).data().toString(), QStringLiteral("c"));
    }

    void aLoadResetsTheViewOnceAndKeepsTheColumns() {
        UiTestEnv env;
        Grid g(3, true, {1});
        // A width the user changes after the columns exist must survive a load.
        g.view.setColumnWidth(2, 123); // the user resized a column
        QSignalSpy resets(g.view.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(g.view.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(g.view.model(), &QAbstractItemModel::dataChanged);
        // Brackets nest: only the outermost endUpdate ends the update.
        g.adapter->beginUpdate();
        g.adapter->beginUpdate(); // nested
        g.adapter->addRows(1000);
        for (int r = 0; r < 1000; ++r)
            g.adapter->setCell(0, r, QString::number(r));
        g.adapter->endUpdate();
        QCOMPARE(resets.count(), 0); // not yet: only the outermost EndUpdate
        g.adapter->endUpdate();
        QCOMPARE(resets.count(), 1);
        // Inside a bracket, the 1000 added rows and their cells raise no insert or change signals,
        // only the single reset.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(g.view.model()->rowCount(), 1000);
        QVERIFY(g.view.isColumnHidden(1));
        QVERIFY(!g.view.isColumnHidden(0));
        QCOMPARE(g.view.columnWidth(0), 80);
        // The reset keeps the hidden column hidden, the default width of 80 and the user's width
        // of 123.
        QCOMPARE(g.view.columnWidth(2), 123);
        g.adapter->endUpdate(); // unbalanced: ignored
        g.adapter->addRows(2);  // outside a bracket rows arrive one insert at a time
        // Two rows added outside a bracket raise a single rowsInserted.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(g.view.model()->rowCount(), 1002);
    }

    void gridLooks() {
        UiTestEnv env;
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
        QCOMPARE(g.view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("C2"));
        QCOMPARE(g.adapter->columnCount(), 4);
        // Column 1 was added hidden, so columnVisible is false for it while columnCount still
        // counts all four columns.
        QVERIFY(!g.adapter->columnVisible(1));
        QCOMPARE(g.adapter->columnCaption(3), QStringLiteral("C3"));
    }

    void aCutOffTextIsShownWholeInATooltip() {
        UiTestEnv env;
        Grid g(2);
        // Sixty W characters are far wider than an 80-pixel column, so this cell is cut off.
        const QString longText(60, QLatin1Char('W'));
        g.load({{longText, "ok"}});
        auto tipAt = [&](int column) -> QString {
            QToolTip::hideText();
            // Waits up to 100 times 20 ms for an earlier tooltip to vanish, so isVisible below
            // reflects only this help event.
            for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
                QTest::qWait(20);
            const QPoint pos = g.cellCentre(0, column);
            // A ToolTip help event is sent straight to the viewport instead of waiting for the
            // mouse to hover.
            QHelpEvent help(QEvent::ToolTip, pos, g.view.viewport()->mapToGlobal(pos));
            QCoreApplication::sendEvent(g.view.viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QVERIFY(tipAt(0).contains(longText));
        QCOMPARE(tipAt(1), QString()); // fits: no tooltip
    }

    void clearColumnsForgetsTheSortColumn() {
        UiTestEnv env;
        Grid g(2);
        g.load({{"a"}, {"b"}});
        // Column 1 holds only empty texts, so the stable sort leaves the rows in place.
        g.adapter->headerClick(Qt::LeftButton, 1);
        g.adapter->clearColumns();
        QCOMPARE(g.adapter->columnCount(), 0);
        QCOMPARE(g.adapter->sortColumn(), -1);
        QCOMPARE(g.view.horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(g.adapter->rowCount(), 2); // rows stay
        g.adapter->addColumn(QStringLiteral("N"), 40, true);
        // A column added after clearing uses its own width, not a width kept from the old column
        // 0.
        QCOMPARE(g.view.columnWidth(0), 40);
        // The row data outlived the columns: row 1 still holds b in column 0.
        QCOMPARE(g.adapter->cell(0, 1), QStringLiteral("b"));
    }

    void selectRowFocusesAndKeepsOtherSelections() {
        UiTestEnv env;
        Grid g(2, true, {0});
        QList<QStringList> rows;
        // Two hundred rows, so row 150 sits below the visible area until selectRow scrolls to it.
        for (int i = 0; i < 200; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("n%1").arg(i)};
        g.load(rows);
        g.adapter->selectRow(3, true);
        g.adapter->selectRow(150, true);
        QCOMPARE(g.adapter->focusedRow(), 150);
        // With column 0 hidden, the focus lands on column 1, the first shown column.
        QCOMPARE(g.adapter->focusedColumn(), 1); // a shown column, not the hidden id
        QVERIFY(g.view.selectionModel()->isRowSelected(3, QModelIndex()));
        QVERIFY(g.view.selectionModel()->isRowSelected(150, QModelIndex()));
        QVERIFY(g.view.viewport()->rect().contains(g.cellCentre(150, 1))); // scrolled into view
        // Passing false deselects the row but still moves the focus to it, and leaves other
        // selected rows alone.
        g.adapter->selectRow(3, false);
        QCOMPARE(g.adapter->focusedRow(), 3);
        QVERIFY(!g.view.selectionModel()->isRowSelected(3, QModelIndex()));
        QVERIFY(g.view.selectionModel()->isRowSelected(150, QModelIndex()));
        // Rows -1 and 200 lie outside 0 to 199 and are ignored, so the focus stays on row 3.
        g.adapter->selectRow(-1, true);
        g.adapter->selectRow(200, true);
        QCOMPARE(g.adapter->focusedRow(), 3);
        g.adapter->selectLastRow();
        QCOMPARE(g.adapter->focusedRow(), 199);
        QVERIFY(g.view.selectionModel()->isRowSelected(199, QModelIndex()));
    }

    void selectLastRowOnAnEmptyGridDoesNothing() {
        UiTestEnv env;
        Grid g(2);
        g.adapter->selectLastRow();
        QCOMPARE(g.adapter->focusedRow(), -1);
        QCOMPARE(g.adapter->focusedColumn(), -1);
    }

    // The view would quietly make the first row current when it gets the keyboard
    // focus; with no focus rectangle that row looks unpicked, yet windows act on it.
    void gettingTheKeyboardFocusPicksNoRow_data() {
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("first load") << false;
        QTest::newRow("after a reload") << true;
    }
    void gettingTheKeyboardFocusPicksNoRow() {
        QFETCH(bool, reloaded);
        UiTestEnv env;
        Grid g(2);
        QLineEdit other;
        other.show();
        g.load({{"a", "b"}, {"c", "d"}});
        // Selects a row before reloading, to check that a reload does not leave it as the row
        // focus picks.
        if (reloaded) {
            g.adapter->selectRow(1, true);
            g.load({{"e", "f"}, {"g", "h"}});
        }
        // The view needs an active window for setFocus to give it the keyboard focus.
        QApplication::setActiveWindow(&g.view);
        g.view.setFocus(Qt::TabFocusReason);
        QVERIFY(g.view.hasFocus());
        QCOMPARE(g.adapter->focusedRow(), -1);
        // The keyboard still picks a row.
        QTest::keyClick(&g.view, Qt::Key_Down);
        // Down from no current row moves to row 0 and selects it.
        QCOMPARE(g.adapter->focusedRow(), 0);
        QVERIFY(g.view.selectionModel()->isRowSelected(0, QModelIndex()));
    }

    void clickedAndDoubleClickedSignals() {
        UiTestEnv env;
        Grid g(2);
        g.load({{"a", "b"}, {"c", "d"}});
        QSignalSpy clicked(g.adapter.get(), &GridAdapter::clicked);
        QSignalSpy doubleClicked(g.adapter.get(), &GridAdapter::doubleClicked);
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(1, 1));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(g.adapter->focusedRow(), 1);
        // A click also moves the focused column, not only the row.
        QCOMPARE(g.adapter->focusedColumn(), 1); // the focused column follows the click
        // A real double click: press, release, then the double-click press.
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 0));
        QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 0));
        QCOMPARE(doubleClicked.count(), 1);
        // The double-click press adds no clicked signal: two single clicks were counted and one
        // double click.
        QCOMPARE(clicked.count(), 2);
    }

    // Editing ------------------------------------------------------------

    void acceptedTextGoesToTheOwnerAndTheCellStays_data() {
        QTest::addColumn<int>("key"); // 0 = focus loss
        QTest::addColumn<bool>("handed");
        // Enter, keypad Enter and focus loss each accept the text, while Escape drops it.
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("focus loss") << 0 << true;
        QTest::newRow("Esc drops") << int(Qt::Key_Escape) << false;
    }
    void acceptedTextGoesToTheOwnerAndTheCellStays() {
        QFETCH(int, key);
        QFETCH(bool, handed);
        UiTestEnv env;
        Grid g(3);
        QLineEdit other;
        other.show();
        g.load({{"1", "x", "old"}});
        QStringList received;
        // The handler receives the row, the column and the accepted text.
        g.adapter->onNewText = [&](int row, int column, const QString& text) {
            received << QStringLiteral("%1/%2/%3").arg(row).arg(column).arg(text);
        };
        g.view.activateWindow();
        g.adapter->editCell(0, 2);
        QVERIFY(g.adapter->isEditing());
        QLineEdit* editor = g.editor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("old"));
        // Selecting all first makes the typed text replace old instead of extending it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("new"));
        if (key == 0) {
            // A FocusOut event is sent straight to the editor to act as leaving it.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(editor, &out);
        } else {
            QTest::keyClick(editor, Qt::Key(key));
        }
        QTRY_VERIFY(!g.adapter->isEditing());
        // The accepted text arrives after the editor has closed, so events are processed before
        // the check.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(received, handed ? QStringList({"0/2/new"}) : QStringList());
        // The cell still shows old: the adapter only hands accepted text to onNewText and leaves
        // the cell to the owner.
        QCOMPARE(g.adapter->cell(2, 0), QStringLiteral("old")); // never changed by the adapter
    }

    void anEditorLeftWithoutTypingHandsNothingOver() {
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "old"}});
        int calls = 0;
        g.adapter->onNewText = [&](int, int, const QString&) { ++calls; };
        g.adapter->editCell(0, 2);
        // Enter on unchanged text closes the editor without calling onNewText.
        QTest::keyClick(g.editor(), Qt::Key_Return);
        QTRY_VERIFY(!g.adapter->isEditing());
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void theOwnerRefusesOrAllowsEachEdit() {
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}});
        QList<int> asked;
        // onEditing gets the row and column and returns whether an editor may open; here only
        // column 2 is allowed.
        g.adapter->onEditing = [&](int, int column) {
            asked << column;
            return column == 2;
        };
        g.adapter->editCell(0, 1);
        QVERIFY(!g.adapter->isEditing());
        QVERIFY(!g.editor());
        g.adapter->editCell(0, 2);
        QVERIFY(g.adapter->isEditing());
        QCOMPARE(asked, QList<int>({1, 2}));
        // F2 asks too.
        QTest::keyClick(g.editor(), Qt::Key_Escape);
        QVERIFY(!g.adapter->isEditing());
        g.view.setCurrentIndex(g.view.model()->index(0, 0));
        // F2 on column 0 is refused as well, so an editor is never opened without asking.
        QTest::keyClick(&g.view, Qt::Key_F2);
        QVERIFY(!g.adapter->isEditing());
        QCOMPARE(asked, QList<int>({1, 2, 0}));
    }

    // Tab in an editor moves on to the next cell and opens its editor: the owner decides there too.
    void movingOnFromAnEditorAsksTheOwner_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("allowed");
        QTest::addColumn<int>("column"); // the cell reached
        QTest::addColumn<bool>("editing");
        // Tab from column 1 moves to column 2 and Backtab moves to column 0; the focus moves even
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
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}, {"2", "y", "b"}});
        QList<int> asked;
        g.adapter->onEditing = [&](int, int c) {
            asked << c;
            return allowed.contains(c);
        };
        // Key focus needs an active window, or Tab would not reach the editor.
        QApplication::setActiveWindow(&g.view);
        g.adapter->editCell(0, 1);
        QVERIFY(g.editor());
        g.editor()->setFocus();
        QTest::keyClick(g.editor(), Qt::Key(key));
        QCoreApplication::processEvents();
        QCOMPARE(g.adapter->focusedColumn(), column);
        QCOMPARE(g.adapter->isEditing(), editing);
        // Each cell is asked once: first the cell that was opened, then the cell reached.
        QCOMPARE(asked, QList<int>({1, column}));
    }

    void anOwnerMayReloadTheGridFromItsHandler() {
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}, {"2", "y", "b"}});
        QStringList received;
        g.adapter->onNewText = [&](int row, int, const QString& text) {
            // The handler still reads the old row: y in column 1 of the edited row.
            received << g.adapter->cell(1, row) + "=" + text;
            // Reloading and showing an error from inside the handler must not break the grid.
            g.load({{"1", "x", text}, {"2", "y", "b"}});
            ::showError(QStringLiteral("shown from the handler"));
        };
        g.adapter->editCell(1, 2);
        QTest::keyClicks(g.editor(), QStringLiteral("c"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        QTRY_COMPARE(received, QStringList({"y=c"})); // the editor opens with its text selected
        QCOMPARE(g.adapter->cell(2, 0), QStringLiteral("c"));
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Error),
                 QStringList({"shown from the handler"}));
        // The grid still works: another edit goes through.
        g.adapter->editCell(1, 2);
        QVERIFY(g.adapter->isEditing());
    }

    void anEditOfARowReplacedMeanwhileIsDropped() {
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}});
        int calls = 0;
        g.adapter->onNewText = [&](int, int, const QString&) { ++calls; };
        g.adapter->editCell(0, 2);
        QTest::keyClicks(g.editor(), QStringLiteral("b"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        // ignoreMessage also fails the test if a warning is not printed, so both warnings are
        // expected once the editor's view has been reloaded.
        QTest::ignoreMessage(QtWarningMsg, "QAbstractItemView::commitData called with an editor "
                                           "that does not belong to this view");
        QTest::ignoreMessage(QtWarningMsg, "QAbstractItemView::closeEditor called with an editor "
                                           "that does not belong to this view");
        g.load({{"9", "z", "q"}}); // reloaded before the accepted text arrived
        QTRY_VERIFY(!g.adapter->isEditing());
        QCoreApplication::processEvents();
        // The text accepted for the replaced row is dropped, and onNewText is never called.
        QCOMPARE(calls, 0);
    }

    void aClickOnTheFocusedCellOpensItsEditorLater() {
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}, {"2", "y", "b"}});
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(1, 2));
        QCoreApplication::processEvents();
        QVERIFY(!g.adapter->isEditing()); // the first click only focuses
        // A click on the cell that already has the focus opens its editor only after a delay.
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(1, 2));
        QVERIFY(!g.adapter->isEditing()); // not at once
        // Allows up to five seconds for the delayed editor to open.
        QTRY_VERIFY_WITH_TIMEOUT(g.adapter->isEditing(), 5000);
        QCOMPARE(g.editor()->text(), QStringLiteral("b"));
    }

    void aDoubleClickCancelsTheDelayedEditor() {
        UiTestEnv env;
        Grid g(3);
        g.load({{"1", "x", "a"}});
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 2));
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 2));
        QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, g.cellCentre(0, 2));
        // The wait gives a delayed editor time to open, had the double click not cancelled it.
        QTest::qWait(1500);
        QVERIFY(!g.adapter->isEditing());
    }
};

QTEST_MAIN(TestGrid)
#include "test_grid.moc"

// Choosing the list column of a table read from a file, and reading a list
// file for the import window.
#include "TestSupport.h"

#include "core/support/XlsxWriter.h"
#include "ui/common/Dialogs.h"
#include "ui/names/ListColumnDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using ListFileReader::Table;

namespace {

// Returns true only when the file opens and every byte is written, so a short write fails the test
// through QVERIFY and no test runs on a truncated file.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Collects the combo box's display texts in index order, so a whole list of entries can be
// compared in one QCOMPARE.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

using ChooserDriver = ModalDriver<ListColumnDialog>;

} // namespace

// init installs the dialog script before each test function and cleanup removes it after, so each
// test's file, message and error boxes are answered and logged by Dialogs::Script and start from
// an empty log.
class TestListColumnDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Dialogs::Script::install(); }
    void cleanup() { Dialogs::Script::uninstall(); }

    // The table has a header row, 30 data rows and one last row with only a fourth cell: 1 + 30 +
    // 1 = 32 rows, and the widest row gives 4 columns, as the info label states.
    void showsTheFirstRowsAndPicksTheFirstFilledColumn() {
        Table table = {{"", "姓名", "编号"}};
        for (int i = 1; i <= 30; ++i)
            table.append({"", QStringLiteral("参选人%1").arg(i),
                          QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'))});
        // This row is the only one with a cell in column D, and its cells in A to C are empty, so
        // it adds to the column count but not to the lines read from column B or C.
        table.append({"", "", "", "备注"});
        ListColumnDialog dialog(table, "/tmp/名单.csv");

        QCOMPARE(dialog.windowTitle(), QStringLiteral("选择名单列"));
        auto* info = dialog.findChild<QLabel*>("lblInfo");
        QCOMPARE(info->text(),
                 QStringLiteral("文件“名单.csv”共 32 行、4 列，请选择参选人名单所在的列。"
                                "下表显示前 20 行。"));
        auto* preview = dialog.findChild<QTableWidget*>("tblPreview");
        // The preview stops at kPreviewRows although the table has 32 rows; the info label says
        // this is 20.
        QCOMPARE(preview->rowCount(), ListColumnDialog::kPreviewRows);
        QCOMPARE(preview->columnCount(), 4);
        // Preview headers are column letters, so index 2 shows "C".
        QCOMPARE(preview->horizontalHeaderItem(2)->text(), QStringLiteral("C"));
        // Preview row 3 is table row 3, since row 0 is the header row: the third data row, whose
        // number is padded to three digits as "003".
        QCOMPARE(preview->item(3, 2)->text(), QStringLiteral("003"));

        auto* column = dialog.findChild<QComboBox*>("cbbColumn");
        // An entry gets the first row's cell in parentheses only where that cell is filled; A and
        // D are empty in the first row, so they show the letter alone.
        QCOMPARE(items(column), QStringList({"A 列", "B 列（姓名）", "C 列（编号）", "D 列"}));
        // Column A is empty in every row, so the first filled column is B at index 1.
        QCOMPARE(dialog.column(), 1);
        auto* header = dialog.findChild<QCheckBox*>("chkHeader");
        QCOMPARE(header->text(), QStringLiteral("第一行是标题"));
        QVERIFY(!header->isChecked());
        auto* count = dialog.findChild<QLabel*>("lblCount");
        // With the header box unchecked the first row counts: column B holds "姓名" plus 30 names =
        // 31, and the last row's empty B cell is not counted.
        QCOMPARE(count->text(), QStringLiteral("将读取 31 行"));
        QCOMPARE(dialog.findChild<QPushButton*>("btnOk")->text(), QStringLiteral("确定"));
        QCOMPARE(dialog.findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("取消"));

        QCOMPARE(dialog.lines().size(), 31);
        QCOMPARE(dialog.lines().first(), QStringLiteral("姓名"));

        // Clicking the header of column C picks it; the header row is left out.
        preview->horizontalHeader()->sectionClicked(2);
        header->click();
        QCOMPARE(dialog.column(), 2);
        QCOMPARE(count->text(), QStringLiteral("将读取 30 行"));
        QCOMPARE(dialog.lines().first(), QStringLiteral("001"));
        QCOMPARE(dialog.lines().last(), QStringLiteral("030"));

        // Column A holds nothing: nothing to take.
        column->setCurrentIndex(0);
        QCOMPARE(count->text(), QStringLiteral("将读取 0 行"));
        QVERIFY(!dialog.findChild<QPushButton*>("btnOk")->isEnabled());
    }

    // No open-file answer is scripted, so the file dialog counts as cancelled: nothing is read and
    // the log holds that one dialog with its caption and filter.
    void cancelOfTheFileDialogReadsNothing() {
        QCOMPARE(readListFromFile(nullptr), std::nullopt);
        const QList<Dialogs::Asked>& log = Dialogs::Script::log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].kind, Dialogs::Kind::OpenFile);
        QCOMPARE(log[0].caption, QStringLiteral("从文件读取名单"));
        QCOMPARE(log[0].detail,
                 QStringLiteral("名单文件 (*.txt *.csv *.tsv *.xlsx);;所有文件 (*)"));
    }

    // A plain text file with CRLF endings is one column: the inner blank of "张 三" is kept, the
    // empty line is dropped, and shown() stays false because the chooser never opens.
    void aSingleColumnNeedsNoChoice() {
        QTemporaryDir dir;
        const QString path = dir.filePath("names.txt");
        QVERIFY(writeFile(path, "张 三\r\n李四\r\n\r\n"));
        Dialogs::Script::answerOpenFile(path);
        // Should the chooser come up, the driver rejects it, so the result would not be the file's
        // lines.
        ChooserDriver chooser([](ListColumnDialog* d) { d->reject(); });
        QCOMPARE(readListFromFile(nullptr), QStringList({"张 三", "李四"}));
        QVERIFY(!chooser.shown());
    }

    // Several columns go to the import area as they are, a tab between two
    // cells, for the import's column chooser; cells right of column BL are
    // left out and the operator is told.
    void aTableFillsTheAreaWithItsColumns() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QString error;
        // The header has 3 cells and the second data row 4, its last empty. A tab or line break
        // inside a cell becomes a blank ("张 三", "李 四") so the tab stays the only separator; the
        // empty middle cell stays as two tabs and the trailing empty cell is dropped.
        QVERIFY(XlsxWriter::write(path, {"序号", "编号", "姓名"},
                                  {{"1", "007", "张\t三"}, {"2", "", "李\n四", ""}}, &error));
        Dialogs::Script::answerOpenFile(path);
        ChooserDriver chooser([](ListColumnDialog* d) { d->reject(); });
        QCOMPARE(readListFromFile(nullptr),
                 QStringList({"序号\t编号\t姓名", "1\t007\t张 三", "2\t\t李 四"}));
        QVERIFY(!chooser.shown());
        // Nothing was cut off, so no message is shown.
        QVERIFY(Dialogs::Script::texts(Dialogs::Kind::Message).isEmpty());

        // A row of 70 cells: BL is column 64 (26 for A to Z, 26 for AA to AZ, 12 for BA to BL), so
        // 64 cells are kept, joined by 63 tabs, and 70 − 64 = 6 cells are reported as not read.
        QStringList wide(70, QStringLiteral("x"));
        QVERIFY(XlsxWriter::write(path, {"姓名"}, {wide, {"李四"}}, &error));
        Dialogs::Script::answerOpenFile(path);
        const std::optional<QStringList> lines = readListFromFile(nullptr);
        QVERIFY(lines);
        QCOMPARE(lines->size(), 3);
        QCOMPARE(lines->at(1).count(u'\t'), 63);
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Message),
                 QStringList{"文件“list.xlsx”中 BL 列右侧的 6 个单元格未读取。"});
    }

    void unreadableFilesShowTheReason_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The length 16 is given so the embedded zero bytes are kept; the constructor without a
        // length would stop at the first one.
        QTest::newRow("binary")
            << "x.csv" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
            << QStringLiteral("文件“x.csv”不是文本文件（含有二进制内容），无法作为名单读取。");
        // Only a blank, a comma and empty lines: no cell holds text, so there is no list.
        QTest::newRow("empty") << "y.csv" << QByteArray(" ,\r\n\r\n")
                               << QStringLiteral("文件“y.csv”中没有名单内容。");
        // Bytes under an .xlsx name that do not form a workbook.
        QTest::newRow("damaged workbook") << "z.xlsx" << QByteArray("PK\x03\x04 broken")
                                          << QStringLiteral("文件“z.xlsx”不是有效的 Excel "
                                                            "工作簿（.xlsx），或已损坏。");
    }
    // Each case returns nullopt, shows exactly its error text, and leaves no override cursor set
    // once reading has ended.
    void unreadableFilesShowTheReason() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(fileName), bytes));
        Dialogs::Script::answerOpenFile(dir.filePath(fileName));
        QCOMPARE(readListFromFile(nullptr), std::nullopt);
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Error), QStringList{message});
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in order; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestListColumnDialog)
#include "test_listcolumndialog.moc"

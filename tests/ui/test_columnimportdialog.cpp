// The column chooser of the import: columns mapped to name, group and
// tickets, the first entries as they will be stored, what is left out, and
// the import window that sends pasted columns through it.
#include "TestSupport.h"

#include "core/store/Store.h"
#include "ui/common/Dialogs.h"
#include "ui/names/ColumnImportDialog.h"
#include "ui/names/NameImportWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Looks a control up by object name and stops the whole run with qFatal when it is absent, so a
// renamed control fails loudly instead of being dereferenced as null.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// The preview as "row|name|group|tickets|photo" lines.
QStringList preview(ColumnImportDialog& d) {
    // Reads the table row by row; a cell with no item reads as empty, which keeps the trailing
    // photo field as "".
    auto* table = child<QTableWidget>(d, "tblPreview");
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        out << cells.join(u'|');
    }
    return out;
}

using ChooserDriver = ModalDriver<ColumnImportDialog>;

// A header and six rows: a namesake in another group with an empty ticket cell, a ticket count of
// 0, a row without a name, the upper bound of 1000 tickets, and an exact repeat of the first row.
const QString kList = QStringLiteral("姓名\t部门\t券数\n"
                                     "张伟\t市场部\t2\n"
                                     "张伟\t研发部\t\n"
                                     "李娜\t市场部\t0\n"
                                     "\t研发部\t1\n"
                                     "王芳\t\t1000\n"
                                     "张伟\t市场部\t3\n");

} // namespace

class TestColumnImportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installing the script before each test makes dialogs recorded and answered instead of shown;
    // cleanup removes it again.
    void init() { Dialogs::Script::install(); }
    void cleanup() { Dialogs::Script::uninstall(); }

    void mapsColumnsAndShowsTheEntriesAsStored() {
        const ColumnImport::Rows rows = ColumnImport::rowsFromText(kList);
        ColumnImportDialog d(rows);
        QCOMPARE(d.objectName(), QStringLiteral("frmColumnImport"));
        QCOMPARE(d.windowTitle(), QStringLiteral("按列导入名单"));
        QCOMPARE(child<QLabel>(d, "lblInfo")->text(),
                 QStringLiteral("名单共 7 行、3 列。请指定各列的内容，下表是将要保存的前 20 人。"));
        // The header is recognised and maps the columns.
        QVERIFY(child<QCheckBox>(d, "chkHeader")->isChecked());
        QCOMPARE(child<QComboBox>(d, "cbbNameColumn")->currentText(),
                 QStringLiteral("A 列（姓名）"));
        QCOMPARE(child<QComboBox>(d, "cbbGroupColumn")->currentText(),
                 QStringLiteral("B 列（部门）"));
        QCOMPARE(child<QComboBox>(d, "cbbTicketsColumn")->currentText(),
                 QStringLiteral("C 列（券数）"));
        QCOMPARE(child<QComboBox>(d, "cbbComposeColumn")->currentText(),
                 QStringLiteral("（只用名字）"));
        // Rows are numbered counting the header as 1: row 3 repeats 张伟 by name alone and row 7
        // repeats it outright, row 4 has 0 tickets, row 5 has no name, leaving rows 2 and 6.
        QCOMPARE(preview(d), QStringList({"2|张伟|市场部|2|", "6|王芳||1000|"}));
        QCOMPARE(child<QLabel>(d, "lblSummary")->text(),
                 QStringLiteral("将导入 2 人。不导入：重复 2 行，没有名字 1 行，抽奖券数无效 1 "
                                "行，含有控制字符 0 行。"));
        // The skipped list is grouped by reason (repeats, then missing names, then bad tickets),
        // not in row order.
        QCOMPARE(child<QPlainTextEdit>(d, "mmSkipped")->toPlainText().split(u'\n'),
                 QStringList({"第 3 行：“张伟”重复", "第 7 行：“张伟”重复", "第 5 行：没有名字",
                              "第 4 行：抽奖券数“0”无效（应为 1 到 1000 的整数）"}));

        // Namesakes of two groups stay distinct when the group is added.
        child<QComboBox>(d, "cbbComposeColumn")->setCurrentIndex(2);
        QCOMPARE(preview(d), QStringList({"2|张伟（市场部）|市场部|2|",
                                          "3|张伟（研发部）|研发部|1|", "6|王芳||1000|"}));
        QCOMPARE(child<QPlainTextEdit>(d, "mmSkipped")->toPlainText().split(u'\n').first(),
                 QStringLiteral("第 7 行：“张伟（市场部）”重复"));

        // Switched off, the header is a row like the others: its ticket cell
        // is no number.
        child<QCheckBox>(d, "chkHeader")->setChecked(false);
        QVERIFY(!d.mapping().header);
        // With the header off, row 1 is the header line, whose ticket cell "券数" is no number.
        QCOMPARE(d.prepared().badTickets.first().row, 1);
        // Without a ticket column everybody has one.
        child<QComboBox>(d, "cbbTicketsColumn")->setCurrentIndex(0);
        // Index 0 leaves no ticket column, so everyone gets 1, and the header line itself becomes
        // an entry composed with its group cell.
        QCOMPARE(preview(d).first(), QStringLiteral("1|姓名（部门）|部门|1|"));
        QVERIFY(child<QPushButton>(d, "btnOk")->isEnabled());

        // Nothing to store: the import cannot be confirmed.
        const ColumnImport::Rows blank = {{"", " "}, {" "}};
        ColumnImportDialog empty(blank);
        QVERIFY(!child<QPushButton>(empty, "btnOk")->isEnabled());
    }

    void pastedColumnsGoThroughTheChooser() {
        UiTestEnv env;
        env.addNames({"王芳"});
        NameImportWindow frm(testStore());
        child<QPlainTextEdit>(frm, "mmName")
            ->setPlainText(kList + QStringLiteral("赵\x07磊\t市场部\t1"));
        {
            // The callback runs on the chooser once it is shown; cancelling must leave the store
            // as it was.
            ChooserDriver chooser([](ColumnImportDialog* d) {
                QTest::mouseClick(child<QPushButton>(*d, "btnCancel"), Qt::LeftButton);
            });
            child<QPushButton>(frm, "btnImport")->click();
            QVERIFY(chooser.shown());
        }
        // Only the name stored beforehand remains after the cancel.
        QCOMPARE(env.column("select Title from tb_Name"), QStringList{"王芳"});

        // The second pass composes names with groups and confirms the import.
        ChooserDriver chooser([](ColumnImportDialog* d) {
            child<QComboBox>(*d, "cbbComposeColumn")->setCurrentIndex(2);
            QTest::mouseClick(child<QPushButton>(*d, "btnOk"), Qt::LeftButton);
        });
        child<QPushButton>(frm, "btnImport")->click();
        QVERIFY(chooser.shown());
        // 王芳 was stored earlier with no group or tickets and is not imported again; the 研发部 row's
        // empty ticket cell is stored as null.
        QCOMPARE(env.column("select Title || '/' || ifnull(GroupName, '-') || '/' || "
                            "ifnull(Tickets, '-') from tb_Name order by id"),
                 QStringList({"王芳/-/-", "张伟（市场部）/市场部/2", "张伟（研发部）/研发部/-"}));
        // Stored, duplicates (one in the list, one already stored), blanks.
        QCOMPARE(child<QLabel>(frm, "lblSaveCount")->text(), QStringLiteral("2"));
        // The two repeats are row 7 in the list and 王芳, who was already stored; the one blank is
        // row 5.
        QCOMPARE(child<QLabel>(frm, "lblRepeatCount")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLabel>(frm, "lblEmptyCount")->text(), QStringLiteral("1"));
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Message),
                 QStringList({"有 1 行含有控制字符（可能是粘贴进来的乱码），不是名字，未导入。",
                              "有 1 行的抽奖券数不是 1 到 1000 的整数，未导入；请改正后再导入"
                              "这些行。"}));
    }

    // A list without tabs between texts is one name a line, as ever.
    void aListWithoutColumnsNeedsNoChooser() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        // The tabs only border blanks, so each line holds one name and no chooser is needed; the
        // last line carries a control character.
        child<QPlainTextEdit>(frm, "mmName")->setPlainText("Ann\t\n\tBob\nx\x07y");
        ChooserDriver chooser([](ColumnImportDialog* d) { d->reject(); });
        child<QPushButton>(frm, "btnImport")->click();
        // The driver's callback never ran, so the chooser was never shown.
        QVERIFY(!chooser.shown());
        QCOMPARE(env.column("select Title from tb_Name order by id"), QStringList({"Ann", "Bob"}));
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Message),
                 QStringList{"有 1 行含有控制字符（可能是粘贴进来的乱码），不是名字，未导入。"});
    }
};

QTEST_MAIN(TestColumnImportDialog)
#include "test_columnimportdialog.moc"

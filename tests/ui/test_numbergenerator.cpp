/*
 * Drives the number-generating dialog through its named child widgets and checks its layout and
 * defaults, its digit-only input, its up/down spinners, its live preview and how it saves ranges
 * of numbers into tb_Name. Each test builds its own UiTestEnv and a dialog on testStore(), finds
 * controls by object name with child, and reads results from the three counter labels, the tb_Name
 * titles and Script's log of dialogs shown. Data-driven tests pair a _data function, which defines
 * columns and rows, with a body that QFETCHes them. Long runs are probed by zero-delay single-shot
 * timers, which fire only while the dialog handles events during storing.
 */
#include "TestSupport.h"

#include "ui/common/Dialogs.h"
#include "ui/common/UpDown.h"
#include "ui/names/NumberGeneratorDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Dialogs::Script;

namespace {

// Titles in insertion order (by id), so new rows can be compared in the order the dialog stored
// them.
QStringList titles(TestEnv& env) {
    return env.column("select Title from tb_Name order by id");
}

// Returns the saved, repeated and excluded counts, in that order; every expected counters list in
// this file uses the same order.
QStringList counters(const NumberGeneratorDialog& dlg) {
    return {child<QLabel>(dlg, "lblSaveCount")->text(),
            child<QLabel>(dlg, "lblRepeatCount")->text(),
            child<QLabel>(dlg, "lblRemoveCount")->text()};
}

// Searches all descendants by object name and stops the whole run with qFatal on a miss, so a
// renamed control fails with its name instead of a null dereference.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Sets the text directly, past the key-level digit filter, so tests can put in empty or oversized
// values that typing could not produce.
void setField(QWidget& dlg, const char* name, const QString& value) {
    child<QLineEdit>(dlg, name)->setText(value);
}

// Texts of the numbers 1-100 at width 3 without a 4.
QStringList withoutFour() {
    QStringList out;
    for (int i = 1; i <= 100; ++i) {
        // Zero-padded to width 3 in base 10: 7 becomes "007" and 100 stays "100".
        const QString t = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        // Drops every text with a 4 in any place: ten with units 4 (004 … 094) and ten from
        // 040–049, with 044 counted once, so 19 go and 81 stay. These are the default counters
        // "81", "0", "19".
        if (!t.contains('4'))
            out << t;
    }
    return out;
}

} // namespace

// Each private slot is one test function, and each one creates its UiTestEnv before the dialog it
// checks.
class TestNumberGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndDefaults() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        QCOMPARE(dlg.objectName(), QString("frmCreateNum"));
        QCOMPARE(dlg.windowTitle(), QString("自动生成号码"));
        QVERIFY(dlg.isModal());
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QCOMPARE(child<QGroupBox>(dlg, "grpParams")->title(), QString("参数设置"));
        const QList<std::pair<const char*, const char*>> captions{
            {"lblStartNum", "起始数字:"},         {"lblEndNum", "结束数字:"},
            {"lblPrefix", "前缀(可选):"},         {"lblSuffix", "后缀(可选):"},
            {"lblFixLong", "固定位数(不足补0):"}, {"lblPreviewCaption", "生成数据:"},
            {"lblSaveCaption", "已保存:"},        {"lblRepeatCaption", "已重复:"},
            {"lblRemoveCaption", "已排除:"}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(child<QLabel>(dlg, name)->text(), QString::fromUtf8(caption));
        // Numeric fields are limited to 10 characters; prefix, suffix and exclusion keep
        // QLineEdit's default limit of 32767.
        const QList<std::tuple<const char*, const char*, int>> fields{
            {"edtStartNum", "1", 10}, {"edtEndNum", "100", 10},     {"edtPrefix", "", 32767},
            {"edtSuffix", "", 32767}, {"edtRemoveStr", "4", 32767}, {"edtFixLong", "3", 10}};
        for (const auto& [name, value, maxLength] : fields) {
            QCOMPARE(child<QLineEdit>(dlg, name)->text(), QString(value));
            QCOMPARE(child<QLineEdit>(dlg, name)->maxLength(), maxLength);
        }
        auto* chk = child<QCheckBox>(dlg, "chkRemoveStr");
        QCOMPARE(chk->text(), QString("排除包含的数字:"));
        QVERIFY(chk->isChecked());
        // Default start 1 and end 100, padded to the default width 3.
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(), QString("001 - 100"));
        QCOMPARE(counters(dlg), (QStringList{"0", "0", "0"}));
        // The preview, the three counters and the message line are all drawn in red.
        for (QLabel* red :
             {child<QLabel>(dlg, "lblPreviewData"), child<QLabel>(dlg, "lblSaveCount"),
              child<QLabel>(dlg, "lblRepeatCount"), child<QLabel>(dlg, "lblRemoveCount"),
              child<QLabel>(dlg, "lblMsg")})
            QCOMPARE(red->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto* ok = child<QPushButton>(dlg, "btnOK");
        QCOMPARE(ok->text(), QString("保存"));
        QVERIFY(ok->isDefault());
        QCOMPARE(child<QPushButton>(dlg, "btnCancel")->text(), QString("取消"));
        // These ranges bind only the step buttons and arrow keys; the spinners test shows that
        // typed values go beyond them.
        const QList<std::tuple<const char*, int, int>> spinners{
            {"udStartNum", 1, 100000}, {"udEndNum", 1, 100000}, {"udFixLong", 1, 20}};
        for (const auto& [name, lo, hi] : spinners) {
            QCOMPARE(child<UpDown>(dlg, name)->minimum(), lo);
            QCOMPARE(child<UpDown>(dlg, name)->maximum(), hi);
        }
        // The first click unchecks the box and disables the exclusion text; the second restores
        // the default checked state.
        chk->click();
        QVERIFY(!child<QLineEdit>(dlg, "edtRemoveStr")->isEnabled());
        chk->click();
        QVERIFY(child<QLineEdit>(dlg, "edtRemoveStr")->isEnabled());
    }

    void digitFilter() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        // Puts digits on the clipboard, so the expected "123" below also proves that Ctrl+V and
        // Shift+Insert paste nothing into these fields.
        QApplication::clipboard()->setText("99");
        // A one-digit end field while the width is typed, which the preview
        // would otherwise raise to the end field's length.
        child<QLineEdit>(dlg, "edtEndNum")->setText("1");
        // The end field comes last, so it still holds "1" while the width field is typed into.
        for (QLineEdit* e :
             {child<QLineEdit>(dlg, "edtStartNum"), child<QLineEdit>(dlg, "edtRemoveStr"),
              child<QLineEdit>(dlg, "edtFixLong"), child<QLineEdit>(dlg, "edtEndNum")}) {
            e->clear();
            e->setFocus();
            // Letters, dash, space and dot are dropped and only the digits 1, 2, 3 reach the
            // field.
            QTest::keyClicks(e, "1a-2 .3");
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
            QVERIFY2(e->text() == "123", qPrintable(e->objectName() + ": " + e->text()));
            // Editing keys still pass the filter.
            QTest::keyClick(e, Qt::Key_Backspace);
            QCOMPARE(e->text(), QString("12"));
        }
        // Prefix and suffix take any text.
        child<QLineEdit>(dlg, "edtPrefix")->setFocus();
        // Unlike the numeric fields, the prefix keeps letters and the dash.
        QTest::keyClicks(child<QLineEdit>(dlg, "edtPrefix"), "A-1");
        QCOMPARE(child<QLineEdit>(dlg, "edtPrefix")->text(), QString("A-1"));
    }

    void spinners() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        // The Up arrow in the field steps the value by one, from the default 1 to 2.
        QTest::keyClick(child<QLineEdit>(dlg, "edtStartNum"), Qt::Key_Up);
        QCOMPARE(child<QLineEdit>(dlg, "edtStartNum")->text(), QString("2"));
        // Two Down clicks from 2: the first reaches 1 and the second is held at the minimum.
        child<QToolButton>(*child<UpDown>(dlg, "udStartNum"), "btnDown")->click();
        child<QToolButton>(*child<UpDown>(dlg, "udStartNum"), "btnDown")->click();
        QCOMPARE(child<QLineEdit>(dlg, "edtStartNum")->text(), QString("1")); // not below 1
        // From 99999 the first Up gives 100000 and the second is held at the maximum 100000.
        child<QLineEdit>(dlg, "edtEndNum")->setText("99999");
        QTest::keyClick(child<QLineEdit>(dlg, "edtEndNum"), Qt::Key_Up);
        QTest::keyClick(child<QLineEdit>(dlg, "edtEndNum"), Qt::Key_Up);
        QCOMPARE(child<QLineEdit>(dlg, "edtEndNum")->text(),
                 QString("100000")); // no digit grouping, not above
        // The width follows the digit count of the end value, which is 6 for 100000.
        QCOMPARE(child<QLineEdit>(dlg, "edtFixLong")->text(),
                 QString("6")); // raised by the end field
        child<QLineEdit>(dlg, "edtFixLong")->setText("20");
        child<QToolButton>(*child<UpDown>(dlg, "udFixLong"), "btnUp")->click();
        QCOMPARE(child<QLineEdit>(dlg, "edtFixLong")->text(), QString("20"));
        child<QLineEdit>(dlg, "edtFixLong")->setText("250"); // typed values are not limited
        QCOMPARE(child<QLineEdit>(dlg, "edtFixLong")->text(), QString("250"));
        // The result 19 is the maximum 20 less one step, not 250 less one.
        QTest::keyClick(child<QLineEdit>(dlg, "edtFixLong"), Qt::Key_Down);
        QCOMPARE(child<QLineEdit>(dlg, "edtFixLong")->text(), QString("19"));
    }

    void preview() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        // End 1000 has four digits, so the width rises from 3 to 4 and the preview pads both ends
        // to 4.
        child<QLineEdit>(dlg, "edtEndNum")->setText("1000");
        QCOMPARE(child<QLineEdit>(dlg, "edtFixLong")->text(), QString("4"));
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(), QString("0001 - 1000"));
        // Lowering the end does not lower the width again: the preview below still pads to 4.
        child<QLineEdit>(dlg, "edtEndNum")->setText("100");
        child<QLineEdit>(dlg, "edtPrefix")->setText("A");
        child<QLineEdit>(dlg, "edtSuffix")->setText(QString::fromUtf16(u"号"));
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(),
                 QString::fromUtf16(u"A0001号 - A0100号"));
        child<QLineEdit>(dlg, "edtRemoveStr")
            ->setText("1"); // the exclusion does not change the preview
        child<QLineEdit>(dlg, "edtPrefix")->clear();
        child<QLineEdit>(dlg, "edtSuffix")->clear();
        // At width 17 the preview shows the numbers without padding, as the save rows for widths
        // 17 and 20 also show.
        child<QLineEdit>(dlg, "edtFixLong")->setText("17");
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(), QString("1 - 100"));
        // The message line is empty whenever every field converts.
        QCOMPARE(child<QLabel>(dlg, "lblMsg")->text(), QString());
        // A field that is no whole number: the preview keeps its text.
        child<QLineEdit>(dlg, "edtFixLong")->clear();
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(), QString("1 - 100"));
        QCOMPARE(child<QLabel>(dlg, "lblMsg")->text(),
                 QString("固定位数不是有效的整数，预览未更新。"));
        // A valid value again refreshes the preview and clears the message.
        child<QLineEdit>(dlg, "edtFixLong")->setText("3");
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(), QString("001 - 100"));
        QCOMPARE(child<QLabel>(dlg, "lblMsg")->text(), QString());
        // The message names whichever field failed; here the start, while the preview stays at 001
        // - 100.
        child<QLineEdit>(dlg, "edtStartNum")->clear();
        QCOMPARE(child<QLabel>(dlg, "lblMsg")->text(),
                 QString("起始数字不是有效的整数，预览未更新。"));
        QCOMPARE(child<QLabel>(dlg, "lblPreviewData")->text(), QString("001 - 100"));
    }

    // Each row gives the field texts, the titles already in tb_Name, the expected
    // saved/repeated/excluded counters and the expected new titles.
    void save_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("exclude");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QStringList>("stored"); // new entries in order; one entry: the first
        // Default settings: 001–100 with every title that holds a 4 excluded.
        QTest::newRow("defaults") << "1"
                                  << "100"
                                  << ""
                                  << "" << true << "4"
                                  << "3" << QStringList{} << QStringList{"81", "0", "19"}
                                  << withoutFour();
        QStringList all;
        for (int i = 1; i <= 100; ++i)
            all << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        // With the box unchecked the exclusion text "4" is ignored and all 100 are stored.
        QTest::newRow("without exclusion")
            << "1"
            << "100"
            << ""
            << "" << false << "4"
            << "3" << QStringList{} << QStringList{"100", "0", "0"} << all;
        // An empty exclusion text excludes nothing, even with the box checked.
        QTest::newRow("empty exclusion excludes nothing")
            << "1"
            << "100"
            << ""
            << "" << true << ""
            << "3" << QStringList{} << QStringList{"100", "0", "0"} << all;
        // Prefix and suffix wrap the padded number: 1 at width 3 becomes A001号.
        QTest::newRow("prefix and suffix")
            << "1"
            << "3"
            << "A" << QString::fromUtf16(u"号") << true << "4"
            << "3" << QStringList{} << QStringList{"3", "0", "0"}
            << QStringList{QString::fromUtf16(u"A001号"), QString::fromUtf16(u"A002号"),
                           QString::fromUtf16(u"A003号")};
        // The exclusion is tested against the whole title: the prefix "4" puts a 4 in every title,
        // so all 100 are excluded and none stored.
        QTest::newRow("prefix holding the excluded digit")
            << "1"
            << "100"
            << "4"
            << "" << true << "4"
            << "3" << QStringList{} << QStringList{"0", "0", "100"} << QStringList{};
        // "13" is matched as a substring, not as the digits 1 and 3: in 001–200 only 013, 113 and
        // 130–139 hold it, so 12 are excluded and 188 saved.
        QTest::newRow("exclusion as one piece")
            << "1"
            << "200"
            << ""
            << "" << true << "13"
            << "3" << QStringList{} << QStringList{"188", "0", "12"} << QStringList{};
        // Generated a001–a005 meet the existing A001 and A004 with letter case ignored. a004
        // counts as a repeat, not as excluded, so the duplicate check comes first: 3 saved, 2
        // repeated, 0 excluded.
        QTest::newRow("duplicates before exclusion, letter case folded")
            << "1"
            << "5"
            << "a"
            << "" << true << "4"
            << "3" << QStringList{"A004", "A001"} << QStringList{"3", "2", "0"}
            << QStringList{"a002", "a003", "a005"};
        // Widths 17 and 20 store bare numbers, while width 16 below still pads, to sixteen digits.
        QTest::newRow("width 17 unpadded")
            << "1"
            << "3"
            << ""
            << "" << true << "4"
            << "17" << QStringList{} << QStringList{"3", "0", "0"} << QStringList{"1", "2", "3"};
        QTest::newRow("width 20 unpadded")
            << "9"
            << "11"
            << ""
            << "" << true << "4"
            << "20" << QStringList{} << QStringList{"3", "0", "0"} << QStringList{"9", "10", "11"};
        QTest::newRow("width 16 pads") << "7"
                                       << "7"
                                       << ""
                                       << "" << true << "4"
                                       << "16" << QStringList{} << QStringList{"1", "0", "0"}
                                       << QStringList{"0000000000000007"};
        // A start above the end produces no numbers, so all three counters stay 0.
        QTest::newRow("start after end")
            << "5"
            << "4"
            << ""
            << "" << true << "4"
            << "3" << QStringList{} << QStringList{"0", "0", "0"} << QStringList{};
    }
    void save() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(bool, exclude);
        QFETCH(QString, excluded);
        QFETCH(QString, width);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, counters);
        QFETCH(QStringList, stored);
        UiTestEnv env;
        // The existing titles go in before the dialog is built, so they are in place for the
        // duplicate check.
        env.addNames(existing);
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        child<QLineEdit>(dlg, "edtStartNum")->setText(start);
        child<QLineEdit>(dlg, "edtEndNum")->setText(end);
        child<QLineEdit>(dlg, "edtPrefix")->setText(prefix);
        child<QLineEdit>(dlg, "edtSuffix")->setText(suffix);
        // The box is set before the exclusion text, so the text goes into the field in either
        // state.
        child<QCheckBox>(dlg, "chkRemoveStr")->setChecked(exclude);
        child<QLineEdit>(dlg, "edtRemoveStr")->setText(excluded);
        child<QLineEdit>(dlg, "edtFixLong")->setText(width);
        QSignalSpy finished(&dlg, &NumberGeneratorDialog::storingFinished);
        QSignalSpy busy(&dlg, &NumberGeneratorDialog::busyChanged);
        child<QPushButton>(dlg, "btnOK")->click();
        // The :: qualifier reaches the helper, because the fetched QStringList named counters
        // hides it in this scope.
        QCOMPARE(::counters(dlg), counters);
        const QStringList now = titles(env);
        // The table grows by exactly the saved count, so repeated and excluded numbers add no
        // rows.
        QCOMPARE(now.size(), existing.size() + counters[0].toInt());
        // Rows whose stored list is empty check only the count.
        if (!stored.isEmpty())
            QCOMPARE(now.mid(existing.size(), stored.size()), stored);
        QCOMPARE(finished.size(), 1); // the participant list reloads, also after nothing
        // Two busyChanged emissions: one as the run starts and one as it ends.
        QCOMPARE(busy.size(), 2);
        QVERIFY(dlg.isVisible()); // the dialog stays open
        // A successful or empty save shows no message box.
        QVERIFY(Script::log().isEmpty());
    }

    // Saving the defaults twice: the second run finds all 81 titles already stored and counts them
    // as repeats, while the 19 are excluded again.
    void defaultsTwice() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        child<QPushButton>(dlg, "btnOK")->click();
        QCOMPARE(counters(dlg), (QStringList{"81", "0", "19"}));
        child<QPushButton>(dlg, "btnOK")->click();
        // The counters show only the latest run, not totals: saved drops back to 0.
        QCOMPARE(counters(dlg), (QStringList{"0", "81", "19"}));
        // The second run adds no rows.
        QCOMPARE(titles(env), withoutFour());
    }

    // Saving converts every field first: one that is no whole number stores
    // nothing, reloads nothing and says which field it is.
    void saveWithABadField_data() {
        // Each row puts one bad value into one field after a successful default save.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty width") << "edtFixLong"
                                     << ""
                                     << "固定位数不是有效的整数，未生成任何号码。";
        QTest::newRow("empty start") << "edtStartNum"
                                     << ""
                                     << "起始数字不是有效的整数，未生成任何号码。";
        // 2147483648 is one past the largest 32-bit signed integer, so the end field does not
        // convert.
        QTest::newRow("end beyond 32 bits") << "edtEndNum"
                                            << "2147483648"
                                            << "结束数字不是有效的整数，未生成任何号码。";
    }
    void saveWithABadField() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        // The first save stores the defaults, so the checks below can show that the bad save
        // changed none of it.
        child<QPushButton>(dlg, "btnOK")->click();
        setField(dlg, qPrintable(field), value);
        QSignalSpy finished(&dlg, &NumberGeneratorDialog::storingFinished);
        child<QPushButton>(dlg, "btnOK")->click();
        QCOMPARE(child<QLabel>(dlg, "lblMsg")->text(), message);
        // The counters keep the previous run's values.
        QCOMPARE(counters(dlg), (QStringList{"81", "0", "19"}));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QString("81"));
        // No storingFinished signal, unlike a valid save that stores nothing.
        QCOMPARE(finished.size(), 0);
        QVERIFY(Script::log().isEmpty());
    }

    void escAndCancelClose() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        QTest::keyClick(child<QLineEdit>(dlg, "edtStartNum"),
                        Qt::Key_Escape); // passes the digit filter
        QVERIFY(!dlg.isVisible());
        dlg.show();
        child<QLineEdit>(dlg, "edtPrefix")->setText("A");
        // Cancel closes the dialog even with edited fields.
        child<QPushButton>(dlg, "btnCancel")->click();
        QVERIFY(!dlg.isVisible());
        // Showing the same dialog object again keeps the typed values.
        dlg.show();
        QCOMPARE(child<QLineEdit>(dlg, "edtPrefix")->text(),
                 QString("A")); // fields keep their values
    }

    void enterSaves() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        child<QLineEdit>(dlg, "edtEndNum")->setText("3");
        // Return in a field activates the default button btnOK, so the range 001–003 is saved.
        QTest::keyClick(child<QLineEdit>(dlg, "edtEndNum"), Qt::Key_Return);
        QCOMPARE(titles(env), (QStringList{"001", "002", "003"}));
    }

    // A long run: counters and bar grow while the dialog handles events; a
    // second click starts nothing, and Esc closes the dialog after the run.
    void duringALongRun() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        // 40000 numbers with the exclusion off, so every one is stored.
        child<QLineEdit>(dlg, "edtEndNum")->setText("40000");
        child<QCheckBox>(dlg, "chkRemoveStr")->setChecked(false);
        qint64 seenStored = -1;
        int seenBar = -1;
        bool stayed = false;
        // This timer can fire only while the click below is still running, so the values it reads
        // are taken mid-run.
        QTimer::singleShot(0, &dlg, [&] {
            seenStored = child<QLabel>(dlg, "lblSaveCount")->text().toLongLong();
            seenBar = child<QProgressBar>(dlg, "prgProgress")->value();
            // A second click and a direct generate() call during the run must not start another
            // run; the final counters and row count below show that none did.
            child<QPushButton>(dlg, "btnOK")->click();
            dlg.generate();
            QTest::keyClick(child<QLineEdit>(dlg, "edtPrefix"), Qt::Key_Escape);
            dlg.close();
            // Records whether Esc and close() left the dialog open while the run was going on.
            stayed = dlg.isVisible();
        });
        QSignalSpy finished(&dlg, &NumberGeneratorDialog::storingFinished);
        child<QPushButton>(dlg, "btnOK")->click();
        // A saved count strictly between 0 and 40000 proves the label was updated before the run
        // ended.
        QVERIFY(seenStored > 0 && seenStored < 40000);
        QVERIFY(seenBar > 0 && seenBar < child<QProgressBar>(dlg, "prgProgress")->maximum());
        QVERIFY(stayed);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(finished.size(), 1);
        // One run's worth of counters and rows: 40000 saved, nothing repeated or excluded.
        QCOMPARE(counters(dlg), (QStringList{"40000", "0", "0"}));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QString("40000"));
    }

    // A run of more than 100,000 numbers asks first, saying how many, with No
    // as the default; more than 1,000,000 is refused outright. Neither stores
    // anything unless the user agreed to a run that is allowed.
    void longRunsAskAndTooLongRunsAreRefused_data() {
        // Each row gives a range and the exact question or refusal text expected, numbers grouped
        // with commas.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("refusal");  // empty: none
        // 200001 to 300000 is exactly 100,000 numbers, the largest run allowed without a question.
        QTest::newRow("100,000: no question") << "200001"
                                              << "300000"
                                              << ""
                                              << "";
        QTest::newRow("100,001: asked")
            << "1"
            << "100001"
            << "将生成 100,001 个号码，需要较长时间（生成时可以按“取消”停止）。是否继续生成？"
            << "";
        // Exactly 1,000,000 is still asked about, not refused.
        QTest::newRow("1,000,000: asked")
            << "1"
            << "1000000"
            << "将生成 1,000,000 个号码，需要较长时间（生成时可以按“取消”停止）。是否继续生成？"
            << "";
        QTest::newRow("1,000,001: refused")
            << "1"
            << "1000001"
            << ""
            << "一次最多生成 1,000,000 个号码，现在的起始数字和结束数字要生成 1,000,001 "
               "个，没有生成任何号码。请检查结束数字，或分几次生成。";
        // 2000000000 fits in a 32-bit integer, so this range is refused for its count, not as a
        // bad number.
        QTest::newRow("one zero too many: refused")
            << "1"
            << "2000000000"
            << ""
            << "一次最多生成 1,000,000 个号码，现在的起始数字和结束数字要生成 2,000,000,000 "
               "个，没有生成任何号码。请检查结束数字，或分几次生成。";
    }
    void longRunsAskAndTooLongRunsAreRefused() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, question);
        QFETCH(QString, refusal);
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        // Every number excluded: an allowed run stores nothing and ends quickly.
        setField(dlg, "edtPrefix", "4");
        setField(dlg, "edtStartNum", start);
        setField(dlg, "edtEndNum", end);
        QSignalSpy started(&dlg, &NumberGeneratorDialog::bulkWorkStarted);
        child<QPushButton>(dlg, "btnOK")->click(); // a question is answered No
        const QList<Dialogs::Asked> asked = Script::log();
        // A run allowed without a question starts once and excludes all 100,000 numbers because of
        // the prefix "4".
        if (question.isEmpty() && refusal.isEmpty()) {
            QVERIFY(asked.isEmpty());
            QCOMPARE(started.size(), 1);
            QCOMPARE(child<QLabel>(dlg, "lblRemoveCount")->text(), QString("100000"));
            return;
        }
        // Otherwise exactly one dialog was shown and no run started.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(started.size(), 0);
        QCOMPARE(counters(dlg), (QStringList{"0", "0", "0"}));
        if (!question.isEmpty()) {
            QCOMPARE(asked[0].kind, Dialogs::Kind::Question);
            QCOMPARE(asked[0].text, question);
            QVERIFY(asked[0].defaultNo);
        } else {
            QCOMPARE(asked[0].kind, Dialogs::Kind::Error);
            QCOMPARE(asked[0].text, refusal);
        }
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QString("0"));
    }

    // "取消" during a run stops it after the piece it is in: what is stored
    // stays, the counters and the message line say so, the dialog stays open
    // and the draw is free again. After the run "取消" closes the dialog.
    void cancelStopsARunAndKeepsWhatIsStored() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        dlg.show();
        // 100001 numbers is above the limit for asking, so the question comes first.
        setField(dlg, "edtEndNum", "100001");
        child<QCheckBox>(dlg, "chkRemoveStr")->setChecked(false);
        Script::answerYes(true); // the run is long: asked first
        QSignalSpy ended(&dlg, &NumberGeneratorDialog::bulkWorkEnded);
        QSignalSpy finished(&dlg, &NumberGeneratorDialog::storingFinished);
        // Fires only once the run is handling events, so Cancel is clicked mid-run.
        QTimer::singleShot(0, &dlg, [&] { child<QPushButton>(dlg, "btnCancel")->click(); });
        child<QPushButton>(dlg, "btnOK")->click();
        // The stop itself shows no dialog; only the earlier question is in the log.
        QCOMPARE(Script::log().size(), 1); // the question only
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.isBusy());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(finished.size(), 1);
        const qint64 stored = child<QLabel>(dlg, "lblSaveCount")->text().toLongLong();
        // Part of the run was stored, but not all of it.
        QVERIFY(stored > 0 && stored < 100001);
        // The counter matches the rows actually in the table.
        QCOMPARE(env.scalar("select count(*) from tb_Name").toLongLong(), stored);
        QCOMPARE(child<QLabel>(dlg, "lblMsg")->text(),
                 "已取消生成：已保存的 " + QString::number(stored) + " 个号码保留，其余没有生成。");
        // The save button is enabled again once the run has stopped.
        QVERIFY(child<QPushButton>(dlg, "btnOK")->isEnabled());
        // With no run going, the same button closes the dialog.
        child<QPushButton>(dlg, "btnCancel")->click();
        QVERIFY(!dlg.isVisible());
    }

    // While a round rolls no run begins: one clear message, nothing stored.
    void noRunWhileARoundRolls() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        QSignalSpy started(&dlg, &NumberGeneratorDialog::bulkWorkStarted);
        // Marks a round as running, which must block any save.
        dlg.setRoundRunning(true);
        child<QPushButton>(dlg, "btnOK")->click();
        // Exactly one plain message explains the block.
        QCOMPARE(Script::texts(Dialogs::Kind::Message),
                 QStringList{"正在抽奖，现在不能生成号码。请先按空格键停止本轮抽奖，再生成号码。"});
        QCOMPARE(Script::log().size(), 1);
        QCOMPARE(started.size(), 0);
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QString("0"));
        // Clears the log, so the empty-log check below covers only the second attempt.
        Script::clear();
        dlg.setRoundRunning(false);
        child<QPushButton>(dlg, "btnOK")->click();
        QVERIFY(Script::log().isEmpty());
        // With the round stopped, the same click saves the defaults.
        QCOMPARE(titles(env), withoutFour());
    }

    // Another program holding the database: one Chinese box, the draw free
    // again before it shows.
    void lockedDatabaseIsToldOnceInChinese() {
        UiTestEnv env;
        NumberGeneratorDialog dlg(testStore());
        OtherProgram other(env);
        // BEGIN IMMEDIATE takes the write lock on a second connection and keeps it open; an empty
        // string from exec means the statement succeeded.
        QCOMPARE(other.exec("BEGIN IMMEDIATE; insert into tb_Name(Title) values('held')"),
                 QString());
        QSignalSpy ended(&dlg, &NumberGeneratorDialog::bulkWorkEnded);
        qsizetype endedWhenAsked = -1;
        // Runs when the next dialog appears and records how many bulkWorkEnded signals came before
        // it, so the test can check the run ended before the box was shown.
        Script::whileNextDialogIsUp([&] { endedWhenAsked = ended.size(); });
        child<QPushButton>(dlg, "btnOK")->click();
        QCOMPARE(Script::log().size(), 1);
        const QString box = Script::texts(Dialogs::Kind::Error).value(0);
        // Only the start of the box is fixed; more text follows the blank line.
        QVERIFY2(box.startsWith("生成号码没有完成：没有保存任何记录。数据文件正被另一个程序使用，"
                                "请关闭那个程序后再试一次。\n\n"),
                 qPrintable(box));
        QCOMPARE(endedWhenAsked, 1);
        // The rollback frees the lock and discards the 'held' row, so a count of 0 means the
        // dialog stored nothing either.
        QCOMPARE(other.exec("ROLLBACK"), QString());
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QString("0"));
    }
};

// Builds the application object and runs every private slot as a test; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNumberGenerator)
#include "test_numbergenerator.moc"

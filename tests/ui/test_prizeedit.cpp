/*
 * Drives the prize editor dialog through its widgets the way a user would, and checks both what
 * the dialog shows and what ends up in tb_Prize. Each slot builds a fresh UiTestEnv and seeds it
 * with prizes, participants or files in the picture folder. It then opens a PrizeEditDialog on
 * testStore() and calls startAdding or startEditing, the latter with a nine-cell row read from
 * vb_Prize_HadNum, before typing, choosing and pressing save. Stored values are read back with
 * env.scalar, field and env.column. Lambdas connected to prizeSaved count or collect emissions,
 * which tells a refused save from an accepted one.
 */
#include "TestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ShellOpen.h"
#include "ui/prizes/PrizeEditDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The entry for showing no picture. The tests expect it as the last combo entry, listed after the
// files, and expect choosing it to store an empty PicName.
const QString kNoPicture = QStringLiteral("不显示奖品图片");

// The trailing slash lets callers append a file name directly.
// openFolderHandsThePictureFolderToTheDesktop expects the same folder, spelled from env.dir().
QString pictureDir(const TestEnv& env) {
    return env.dataDir() + QStringLiteral("奖品图片/");
}

// Saves a real 8x6 PNG so the preview has something loadable. mkpath comes first because a fresh
// environment may have no picture folder yet. A failing QVERIFY returns only from this helper, but
// QtTest still marks the running test as failed.
void makePicture(const TestEnv& env, const QString& name) {
    QDir().mkpath(pictureDir(env));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(pictureDir(env) + name, "PNG"));
}

// Writes arbitrary bytes under any name in the picture folder. It produces entries the combo lists
// that are not pictures, or that carry a picture extension over broken content.
void makeFile(const TestEnv& env, const QString& name, const QByteArray& content) {
    QDir().mkpath(pictureDir(env));
    QFile f(pictureDir(env) + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Collects every combo text in display order, the no-picture entry included, so callers can strip
// it with takeLast.
QStringList entries(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Chooses an entry the way the user does.
void choose(QComboBox* list, const QString& text) {
    // findText returns -1 when the text is absent, and QVERIFY2 then names the missing entry.
    // setCurrentIndex does not emit activated, so the signal is emitted by hand; the preview tests
    // expect the picture to follow this user-style choice.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

// The nine cells of a prize grid row, as the prize list hands them over.
QStringList prizeRow(TestEnv& env, const QString& id) {
    // The row is "1", the id, then Title, AllNum, PerNum, HadNum, PrizeTitle, PicName and Sort,
    // each read by its own query: nine cells. HadNum comes from the view at call time, so winners
    // assigned afterwards are not in the row. The id is pasted into the SQL and must be the
    // numeric string addPrize returns.
    const QString where = QStringLiteral(" from vb_Prize_HadNum where id = ") + id;
    QStringList row{QStringLiteral("1"), id};
    for (const char* col : {"Title", "AllNum", "PerNum", "HadNum", "PrizeTitle", "PicName", "Sort"})
        row << env.scalar(QStringLiteral("select ") + col + where);
    return row;
}

// The column argument may be any SQL expression over the row, such as concatenations or
// typeof(...), as editKeepsIdAndSort and addPrize tests use.
QString field(TestEnv& env, const QString& id, const QString& column) {
    return env.scalar(QStringLiteral("select ") + column +
                      QStringLiteral(" from tb_Prize where id = ") + id);
}

void fill(PrizeEditDialog& frm, const QString& title, const QString& all, const QString& per,
          const QString& prizeTitle = QString()) {
    child<QLineEdit>(frm, "edtTitle")->setText(title);
    child<QLineEdit>(frm, "edtAllNum")->setText(all);
    child<QLineEdit>(frm, "edtPerNum")->setText(per);
    child<QLineEdit>(frm, "edtPrizeTitle")->setText(prizeTitle);
}

} // namespace

class TestPrizeEditDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the state of a dialog that was just constructed, before startAdding or startEditing
    // has ever run.
    void startsEmptyWithThePictureList() {
        UiTestEnv env;
        makePicture(env, "a.png");
        makeFile(env, "notes.txt", "not a picture");
        // A subfolder, a PNG and a text file: the expected list holds both files but not the
        // folder, so the combo offers every file whatever its content.
        QDir().mkpath(pictureDir(env) + "sub");
        PrizeEditDialog frm(testStore());
        QCOMPARE(frm.windowTitle(), QStringLiteral("编辑奖项"));
        QCOMPARE(child<QLineEdit>(frm, "edtTitle")->text(), QString());
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(frm, "edtPerNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(), QStringLiteral("暂无说明"));
        // editedId is an optional and stays empty until an edit has been started.
        QVERIFY(!frm.editedId()); // nothing to change yet
        // Before any number is explained, lblMsg holds twelve spaces rather than an empty string;
        // a valid explanation later clears it to empty, which loadingNumbersTheBoxesAlreadyHold
        // relies on.
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString(12, ' '));
        QVERIFY(child<QPushButton>(frm, "btnSave")->isDefault());
        QCOMPARE(child<QPushButton>(frm, "btnCancel")->text(), QStringLiteral("取消"));
        QCOMPARE(child<QPushButton>(frm, "btnOpenPicFolder")->text(), QStringLiteral("打开图片夹"));
        QCOMPARE(child<QPushButton>(frm, "btnRefreshPicList")->text(),
                 QStringLiteral("刷新图片列表"));

        // The no-picture entry must come last; the files are sorted before comparing so directory
        // order does not matter.
        QStringList files = entries(child<QComboBox>(frm, "cbbPicName"));
        QCOMPARE(files.takeLast(), kNoPicture);
        files.sort();
        QCOMPARE(files, QStringList({"a.png", "notes.txt"}));
        // Nothing is selected at start, and the combo is not editable, so only listed names can be
        // chosen.
        QCOMPARE(child<QComboBox>(frm, "cbbPicName")->currentIndex(), -1);
        QVERIFY(!child<QComboBox>(frm, "cbbPicName")->isEditable());
    }

    // Rounds are all divided by per, rounded up. 100/30 gives 3 full rounds of 30 and a last of
    // 10, 4 in all; 10/5 divides evenly and uses the short "每次抽取 5 名" wording. The error rows show
    // the order of checks: per zero wins over an empty total (empty/0), and an empty total wins
    // over an empty per (empty/empty).
    void roundExplanation_data() {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("per");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("msg");
        const QString wrong = QStringLiteral("设置有误");
        QTest::newRow("7/7") << "7"
                             << "7"
                             << "该奖项分成 1 次抽取：每次抽取 7 名！"
                             << "";
        QTest::newRow("7/2")
            << "7"
            << "2"
            << "该奖项分成 4 次抽取：前 3 次每次抽取 2 个名额，最后一次抽取 1 个名额！"
            << "";
        QTest::newRow("100/30")
            << "100"
            << "30"
            << "该奖项分成 4 次抽取：前 3 次每次抽取 30 个名额，最后一次抽取 10 个名额！"
            << "";
        QTest::newRow("10/3")
            << "10"
            << "3"
            << "该奖项分成 4 次抽取：前 3 次每次抽取 3 个名额，最后一次抽取 1 个名额！"
            << "";
        QTest::newRow("10/5") << "10"
                              << "5"
                              << "该奖项分成 2 次抽取：每次抽取 5 名！"
                              << "";
        QTest::newRow("1/1") << "1"
                             << "1"
                             << "该奖项分成 1 次抽取：每次抽取 1 名！"
                             << "";
        // 250 is above the spinner's upper bound of 100, yet typed values that large are still
        // explained normally.
        QTest::newRow("beyond the spinner")
            << "250"
            << "100"
            << "该奖项分成 3 次抽取：前 2 次每次抽取 100 个名额，最后一次抽取 50 个名额！"
            << "";
        QTest::newRow("0/0") << "0"
                             << "0" << wrong << "每次抽取名额不能为0！";
        QTest::newRow("5/0") << "5"
                             << "0" << wrong << "每次抽取名额不能为0！";
        QTest::newRow("2/5") << "2"
                             << "5" << wrong << "中奖名额不能小于每次抽取名额！";
        QTest::newRow("empty all") << ""
                                   << "1" << wrong << "请输入中奖名额！";
        QTest::newRow("empty per") << "3"
                                   << "" << wrong << "请输入每次抽取名额！";
        // Eleven digits do not fit a 32-bit int, which gives the invalid-number message rather
        // than a rounds text.
        QTest::newRow("too large") << "99999999999"
                                   << "1" << wrong << "中奖名额无效！";
        QTest::newRow("empty/0") << ""
                                 << "0" << wrong << "每次抽取名额不能为0！";
        QTest::newRow("empty/empty") << ""
                                     << "" << wrong << "请输入中奖名额！";
    }
    void roundExplanation() {
        QFETCH(QString, all);
        QFETCH(QString, per);
        QFETCH(QString, times);
        QFETCH(QString, msg);
        UiTestEnv env;
        PrizeEditDialog frm(testStore());
        // Per 0 first puts the per-zero error into lblMsg, so valid rows, which expect an empty
        // lblMsg, prove the message is cleared once the numbers become valid.
        child<QLineEdit>(frm, "edtPerNum")
            ->setText("0"); // an earlier error message must not linger
        child<QLineEdit>(frm, "edtAllNum")->setText(all);
        child<QLineEdit>(frm, "edtPerNum")->setText(per);
        QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(), times);
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), msg);
        // The boxes keep what was entered.
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), all);
        QCOMPARE(child<QLineEdit>(frm, "edtPerNum")->text(), per);
    }

    // Each typed character that is not a digit is dropped; digits are appended after the existing
    // "1". For example "x3-4 y" keeps 3 and 4, giving "134".
    void typingIsFilteredToDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("digits") << "25"
                                << "125";
        QTest::newRow("letter") << "a"
                                << "1";
        QTest::newRow("minus") << "-"
                               << "1";
        QTest::newRow("blank") << " "
                               << "1";
        QTest::newRow("mixed") << "x3-4 y"
                               << "134";
        QTest::newRow("point") << ".5"
                               << "15";
    }
    void typingIsFilteredToDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        UiTestEnv env;
        PrizeEditDialog frm(testStore());
        for (QLineEdit* edit :
             {child<QLineEdit>(frm, "edtAllNum"), child<QLineEdit>(frm, "edtPerNum")}) {
            edit->setText("1");
            // end(false) moves the cursor to the end without selecting, so typing appends instead
            // of replacing the "1".
            edit->end(false);
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), result);
        }
    }

    // Backspace edits the text like typing does and re-runs the explanation: 12 over 1 is 12
    // rounds.
    void backspaceAndPasteInTheNumberBoxes() {
        UiTestEnv env;
        PrizeEditDialog frm(testStore());
        child<QLineEdit>(frm, "edtAllNum")->setText("123");
        child<QLineEdit>(frm, "edtAllNum")->end(false);
        QTest::keyClick(child<QLineEdit>(frm, "edtAllNum"), Qt::Key_Backspace);
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(),
                 QStringLiteral("该奖项分成 12 次抽取：每次抽取 1 名！"));

        // A pasted text with any non-digit is refused whole: "4a" leaves "12" rather than being
        // filtered to "124".
        QApplication::clipboard()->setText("4a");
        child<QLineEdit>(frm, "edtAllNum")->paste();
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), QStringLiteral("12"));
        // The cursor is still at the end, so a clean "4" is appended, giving "124".
        QApplication::clipboard()->setText("4");
        child<QLineEdit>(frm, "edtAllNum")->paste();
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), QStringLiteral("124"));
    }

    // Both spinners step within 1..100. Typed values outside that range are clamped when stepped:
    // 150 up gives 100, and 0 down gives 1. An empty box steps from the spinner's last position,
    // 1, so up gives 2.
    void spinnersStepWithinTheirRange_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        for (const char* how : {"arrow button", "key"}) {
            auto row = [&](const char* name, const char* start, const char* dir,
                           const char* result) {
                // The row name carries the input method, and the how column becomes text such as
                // "key up", later split by startsWith and endsWith.
                QTest::addRow("%s %s", how, name) << start << QString(how) + ' ' + dir << result;
            };
            row("up", "5", "up", "6");
            row("down", "5", "down", "4");
            row("up at 100", "100", "up", "100");
            row("down at 1", "1", "down", "1");
            row("up from typed 150", "150", "up", "100");
            row("down from typed 0", "0", "down", "1");
            row("up from empty", "", "up", "2");
        }
    }
    void spinnersStepWithinTheirRange() {
        QFETCH(QString, start);
        QFETCH(QString, how);
        QFETCH(QString, result);
        UiTestEnv env;
        PrizeEditDialog frm(testStore());
        const bool up = how.endsWith("up");
        // Each number box is paired with its UpDown, ud1 or ud2, whose arrow buttons are found by
        // the names btnUp and btnDown.
        for (auto [edit, ud] :
             {std::pair{child<QLineEdit>(frm, "edtAllNum"), child<UpDown>(frm, "ud1")},
              std::pair{child<QLineEdit>(frm, "edtPerNum"), child<UpDown>(frm, "ud2")}}) {
            edit->setText("1"); // the spinner's own position starts here
            edit->setText(start);
            if (how.startsWith("key"))
                QTest::keyClick(edit, up ? Qt::Key_Up : Qt::Key_Down);
            else
                (up ? child<QToolButton>(*ud, "btnUp") : child<QToolButton>(*ud, "btnDown"))
                    ->click();
            QCOMPARE(edit->text(), result);
        }
        // Stepping runs the explanation like typing does.
        if (start != result)
            QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(),
                     QStringLiteral("该奖项分成 1 次抽取：每次抽取 ") +
                         child<QLineEdit>(frm, "edtPerNum")->text() + QStringLiteral(" 名！"));
    }

    // Every refusal is tried in both modes; the save button's text equals the mode, 增加 for adding
    // and 修改 for changing. A title of spaces counts as empty. A total of 0 with per 1 gets the
    // below-per message, not the zero message.
    void saveRefusesInvalidInput_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("per");
        QTest::addColumn<QString>("msg");
        for (const char* mode : {"增加", "修改"}) {
            auto row = [&](const char* name, const char* title, const char* all, const char* per,
                           const char* msg) {
                QTest::addRow("%s %s", mode == QStringLiteral("增加") ? "add" : "edit", name)
                    << QString(mode) << title << all << per << msg;
            };
            row("empty name", "", "3", "1", "请输入奖项名称！");
            row("blank name", "   ", "3", "1", "请输入奖项名称！");
            row("per 0", "一等奖", "3", "0", "每次抽取名额不能为0！");
            row("all 0", "一等奖", "0", "1", "中奖名额不能小于每次抽取名额！");
            row("all below per", "一等奖", "2", "5", "中奖名额不能小于每次抽取名额！");
            row("empty all", "一等奖", "", "1", "请输入中奖名额！");
            row("empty per", "一等奖", "3", "", "请输入每次抽取名额！");
            row("number too large", "一等奖", "3", "99999999999", "每次抽取名额无效！");
        }
    }
    void saveRefusesInvalidInput() {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        QFETCH(QString, all);
        QFETCH(QString, per);
        QFETCH(QString, msg);
        UiTestEnv env;
        // One stored prize gives both modes a row whose unchanged content shows that nothing was
        // inserted or updated.
        const QString id = env.addPrize("旧奖项", 4, 2, 1, "旧奖品");
        PrizeEditDialog frm(testStore());
        int saved = 0;
        // Counts prizeSaved emissions; a refused save must emit none.
        connect(&frm, &PrizeEditDialog::prizeSaved, this, [&](const QString&) { ++saved; });
        if (mode == QStringLiteral("修改"))
            frm.startEditing(prizeRow(env, id));
        else
            frm.startAdding();
        QCOMPARE(child<QPushButton>(frm, "btnSave")->text(), mode);
        frm.show();
        fill(frm, title, all, per, "奖品");

        QTest::mouseClick(child<QPushButton>(frm, "btnSave"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), msg);
        QVERIFY(frm.isVisible());
        QCOMPARE(saved, 0);
        QCOMPARE(child<QLineEdit>(frm, "edtTitle")->text(), title); // nothing was reset
        // Each row is folded into one string, so a single comparison shows there is still exactly
        // one prize with all of its values as stored.
        QCOMPARE(env.column("select Title || '|' || AllNum || '|' || PerNum || '|' || "
                            "PrizeTitle || '|' || Sort from tb_Prize"),
                 QStringList({"旧奖项|4|2|旧奖品|1"}));
    }

    // The new Sort is one above the largest existing Sort, not the prize count. Sorts {3, 7, 5}
    // give 8, no prizes give 1, and {1} gives 2. Choosing the no-picture entry stores the same
    // empty PicName as choosing nothing.
    void addPutsTheNewPrizeLast_data() {
        QTest::addColumn<QList<int>>("sorts");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("picName");
        QTest::addColumn<QString>("newSort");
        QTest::newRow("first prize, no picture chosen") << QList<int>{} << ""
                                                        << ""
                                                        << "1";
        QTest::newRow("after gaps, with a picture") << QList<int>{3, 7, 5} << "a.png"
                                                    << "a.png"
                                                    << "8";
        QTest::newRow("no-picture entry") << QList<int>{1} << kNoPicture << ""
                                          << "2";
    }
    void addPutsTheNewPrizeLast() {
        QFETCH(QList<int>, sorts);
        QFETCH(QString, picture);
        QFETCH(QString, picName);
        QFETCH(QString, newSort);
        UiTestEnv env;
        makePicture(env, "a.png");
        QStringList before;
        for (int s : sorts)
            before << env.addPrize(QStringLiteral("奖%1").arg(s), 5, 1, s);
        PrizeEditDialog frm(testStore());
        QStringList messages;
        connect(&frm, &PrizeEditDialog::prizeSaved, this, [&](const QString& m) { messages << m; });
        // An earlier edit leaves its id behind; adding must not use it.
        if (!before.isEmpty()) {
            frm.startEditing(prizeRow(env, before.first()));
            // Cancelling keeps editedId, as closingResetsTheFields shows, so a stale id really is
            // present when startAdding runs.
            child<QPushButton>(frm, "btnCancel")->click();
        }
        frm.startAdding();
        QCOMPARE(child<QPushButton>(frm, "btnSave")->text(), QStringLiteral("增加"));
        frm.show();
        // Quotes and apostrophes in the title and the item must reach the table verbatim.
        fill(frm, "It's \"特\" 奖", "10", "3", "O'Brien's 车");
        if (!picture.isEmpty())
            choose(child<QComboBox>(frm, "cbbPicName"), picture);
        QTest::mouseClick(child<QPushButton>(frm, "btnSave"), Qt::LeftButton);

        QCOMPARE(messages, QStringList({"保存成功！"}));
        QVERIFY(!frm.isVisible());
        // The new prize has the largest id and must not reuse any earlier id.
        const QString id = env.scalar("select max(id) from tb_Prize");
        QVERIFY(!before.contains(id));
        QCOMPARE(field(env, id, "Title"), QStringLiteral("It's \"特\" 奖"));
        QCOMPARE(field(env, id, "AllNum"), QStringLiteral("10"));
        QCOMPARE(field(env, id, "PerNum"), QStringLiteral("3"));
        // typeof shows that the numbers are stored as SQLite integers, not as text.
        QCOMPARE(field(env, id, "typeof(AllNum) || typeof(PerNum) || typeof(Sort)"),
                 QStringLiteral("integerintegerinteger"));
        QCOMPARE(field(env, id, "PrizeTitle"), QStringLiteral("O'Brien's 车"));
        QCOMPARE(field(env, id, "PicName"), picName);
        QCOMPARE(field(env, id, "Sort"), newSort);
        QCOMPARE(env.scalar("select count(*) from tb_Prize"), QString::number(sorts.size() + 1));
        // The earlier prizes keep their titles, so adding did not overwrite one of them.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(field(env, before[i], "Title"), QStringLiteral("奖%1").arg(sorts[i]));
    }

    // Both names are linked to prize b as winners, so the row's HadNum is 2 and the edit must
    // leave those links alone.
    void editKeepsIdAndSort() {
        UiTestEnv env;
        makePicture(env, "b.png");
        const QString a = env.addPrize("一等奖", 1, 1, 1, "电视", "");
        const QString b = env.addPrize("二等奖", 7, 2, 2, "手机", "b.png");
        env.addNames({"甲", "乙"});
        env.exec("update tb_Name set PrizeID = " + b);
        PrizeEditDialog frm(testStore());
        QStringList messages;
        connect(&frm, &PrizeEditDialog::prizeSaved, this, [&](const QString& m) { messages << m; });

        frm.startEditing(prizeRow(env, b));
        // editedId is parsed from the row's second cell.
        QCOMPARE(frm.editedId(), std::optional<qint64>(b.toLongLong()));
        QCOMPARE(child<QLineEdit>(frm, "edtTitle")->text(), QStringLiteral("二等奖"));
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLineEdit>(frm, "edtPerNum")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(frm, "edtPrizeTitle")->text(), QStringLiteral("手机"));
        QCOMPARE(child<QComboBox>(frm, "cbbPicName")->currentText(), QStringLiteral("b.png"));
        QVERIFY(!child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(),
                 QStringLiteral(
                     "该奖项分成 4 次抽取：前 3 次每次抽取 2 个名额，最后一次抽取 1 个名额！"));
        // Loading 7 and 2 changes both boxes from their 1 and 1, which runs the explanation and
        // clears lblMsg to empty rather than to twelve spaces.
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString());

        QCOMPARE(child<QPushButton>(frm, "btnSave")->text(), QStringLiteral("修改"));
        frm.show();
        child<QLineEdit>(frm, "edtTitle")->setText("特等奖'");
        // 7 places with 7 per round is valid and stays above the 2 winners already drawn.
        child<QLineEdit>(frm, "edtPerNum")->setText("7");
        choose(child<QComboBox>(frm, "cbbPicName"), kNoPicture);
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        QTest::keyClick(child<QLineEdit>(frm, "edtTitle"),
                        Qt::Key_Return); // Enter presses the save button

        QCOMPARE(messages, QStringList({"保存成功！"}));
        QVERIFY(!frm.isVisible());
        // Still exactly a and b: the change updated b in place instead of adding a row.
        QCOMPARE(env.column("select id from tb_Prize order by id"), QStringList({a, b}));
        QCOMPARE(field(env, b, "Title"), QStringLiteral("特等奖'"));
        QCOMPARE(field(env, b, "AllNum"), QStringLiteral("7"));
        QCOMPARE(field(env, b, "PerNum"), QStringLiteral("7"));
        QCOMPARE(field(env, b, "PrizeTitle"), QStringLiteral("手机"));
        QCOMPARE(field(env, b, "PicName"), QString());
        QCOMPARE(field(env, b, "Sort"), QStringLiteral("2"));
        // Both winners remain linked to b after the change.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + b),
                 QStringLiteral("2"));
        QCOMPARE(field(env, a, "Title || AllNum || PrizeTitle || Sort"),
                 QStringLiteral("一等奖1电视1"));
    }

    // "参与部门" offers the groups present; nothing ticked means every group.
    // The ticked groups and the excluded ones are stored with the prize and
    // ticked again when it is edited.
    void groupsAreChosenFromThoseOfTheParticipants() {
        // Five participants in three distinct groups, one of them twice, and one with no group.
        // The offered list shows each non-null group once, in the order the test expects.
        UiTestEnv env;
        env.exec("insert into tb_Name(Title, GroupName) values('甲', '研发部'), ('乙', '市场部'), "
                 "('丙', '行政部'), ('丁', null), ('戊', '市场部')");
        PrizeEditDialog frm(testStore());
        auto texts = [](const QListWidget* list, bool tickedOnly) {
            QStringList out;
            for (int i = 0; i < list->count(); ++i)
                if (!tickedOnly || list->item(i)->checkState() == Qt::Checked)
                    out << list->item(i)->text();
            return out;
        };
        auto tick = [](QListWidget* list, const QString& text) {
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found.first()->setCheckState(Qt::Checked);
        };
        auto* groups = child<QListWidget>(frm, "lstGroups");
        auto* excluded = child<QListWidget>(frm, "lstExcludeGroups");

        frm.startAdding();
        frm.show();
        QCOMPARE(texts(groups, false), QStringList({"市场部", "研发部", "行政部"}));
        QCOMPARE(texts(groups, true), QStringList());
        QCOMPARE(texts(excluded, false), texts(groups, false));
        fill(frm, "二等奖", "5", "5");
        tick(groups, "市场部");
        tick(groups, "研发部");
        // savePrize is called directly and returns true when the prize was stored.
        QVERIFY(frm.savePrize());
        const QString id = env.scalar("select id from tb_Prize");
        // The ticked groups are joined with a newline in list order. Nothing excluded is stored as
        // SQL null, as the next check shows, not as an empty string.
        QCOMPARE(field(env, id, "Groups"), QStringLiteral("市场部\n研发部"));
        QCOMPARE(field(env, id, "ExcludeGroups"), QString());
        QCOMPARE(env.scalar("select count(*) from tb_Prize where ExcludeGroups is null"), "1");

        // A stored group nobody belongs to any more stays offered, ticked.
        env.exec("update tb_Prize set ExcludeGroups = '旧部门' where id = " + id);
        // 旧部门 belongs to no participant, yet it is appended after the present groups and shown
        // ticked, at index 3.
        frm.startEditing(prizeRow(env, id));
        frm.show();
        QCOMPARE(texts(groups, true), QStringList({"市场部", "研发部"}));
        QCOMPARE(texts(excluded, true), QStringList({"旧部门"}));
        QCOMPARE(texts(excluded, false), QStringList({"市场部", "研发部", "行政部", "旧部门"}));
        excluded->item(3)->setCheckState(Qt::Unchecked);
        tick(excluded, "行政部");
        // Item 0 of the groups list is 市场部; unticking it leaves only 研发部 to store.
        groups->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(frm.savePrize());
        QCOMPARE(field(env, id, "Groups"), QStringLiteral("研发部"));
        QCOMPARE(field(env, id, "ExcludeGroups"), QStringLiteral("行政部"));

        // Closing forgets the choice: a new prize starts with every group.
        frm.startAdding();
        QCOMPARE(texts(groups, true), QStringList());
        QCOMPARE(texts(excluded, true), QStringList());
    }

    // A prize never gets fewer places than winners already drawn, counted
    // when it is saved (a draw may have gone on while the editor was open).
    void placesBelowTheWinnersDrawnAreRefused_data() {
        // Three winners are drawn: two places are refused, three are stored.
        QTest::addColumn<QString>("all");
        QTest::addColumn<bool>("stored");
        QTest::newRow("below") << "2" << false;
        QTest::newRow("equal") << "3" << true;
    }
    void placesBelowTheWinnersDrawnAreRefused() {
        QFETCH(QString, all);
        QFETCH(bool, stored);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 5, 1, 1);
        env.addNames({"甲", "乙", "丙"});
        PrizeEditDialog frm(testStore());
        frm.startEditing(prizeRow(env, id)); // no winner yet
        frm.show();
        // The winners are assigned after the row was read with HadNum 0, so a refusal proves the
        // count is taken at save time.
        env.exec("update tb_Name set PrizeID = " + id);
        fill(frm, "一等奖", all, "1");
        QTest::mouseClick(child<QPushButton>(frm, "btnSave"), Qt::LeftButton);
        // A refused save leaves AllNum at 5 and keeps the editor open; an accepted one stores the
        // typed value and closes it.
        QCOMPARE(field(env, id, "AllNum"), stored ? all : QStringLiteral("5"));
        QCOMPARE(frm.isVisible(), !stored);
        if (!stored)
            QCOMPARE(child<QLabel>(frm, "lblMsg")->text(),
                     QStringLiteral("中奖名额不能小于已抽出的中奖人数（3名）！"));
    }

    // The three ways of closing that the reset must cover.
    void closingResetsTheFields_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("title bar") << "close";
    }
    void closingResetsTheFields() {
        QFETCH(QString, how);
        UiTestEnv env;
        makePicture(env, "a.png");
        // A prize with a picture makes the reset of the preview observable.
        const QString id = env.addPrize("一等奖", 9, 4, 1, "电视", "a.png");
        PrizeEditDialog frm(testStore());
        frm.startEditing(prizeRow(env, id));
        QCOMPARE(child<QPushButton>(frm, "btnSave")->text(), QStringLiteral("修改"));
        frm.show();
        QVERIFY(!child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        if (how == "esc")
            QTest::keyClick(child<QLineEdit>(frm, "edtPrizeTitle"), Qt::Key_Escape);
        else if (how == "cancel")
            QTest::mouseClick(child<QPushButton>(frm, "btnCancel"), Qt::LeftButton);
        else
            frm.close();

        // After closing, every field is back to the adding defaults, and the explanation is the
        // one for 1 and 1.
        QVERIFY(!frm.isVisible());
        QCOMPARE(child<QLineEdit>(frm, "edtTitle")->text(), QString());
        QCOMPARE(child<QLineEdit>(frm, "edtAllNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(frm, "edtPerNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(frm, "edtPrizeTitle")->text(), QString());
        QCOMPARE(child<QComboBox>(frm, "cbbPicName")->currentIndex(), -1);
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(),
                 QStringLiteral("该奖项分成 1 次抽取：每次抽取 1 名！"));
        // Kept until the editor is started again; only an edit reads it.
        QCOMPARE(frm.editedId(), std::optional<qint64>(id.toLongLong()));
        // Closing writes nothing: the stored prize keeps 9 places and 4 per round.
        QCOMPARE(field(env, id, "Title || AllNum || PerNum"), QStringLiteral("一等奖94"));
    }

    // Every opening, adding or changing, starts at the prize's name, wherever
    // the focus was when the editor last closed.
    void everyOpeningFocusesTheName_data() {
        QTest::addColumn<QString>("lastFocus");
        QTest::addColumn<bool>("editing");
        QTest::newRow("after the prize item, adding") << "edtPrizeTitle" << false;
        QTest::newRow("after the places, changing") << "edtAllNum" << true;
        QTest::newRow("after the save button, adding") << "btnSave" << false;
    }
    // exec runs a modal loop. The zero-delay timer fires inside it once the dialog is shown: it
    // records the focused widget, moves the focus to lastFocus and rejects, ending exec. The
    // second opening shows that the focus returns to the name even though the first closed
    // elsewhere.
    void everyOpeningFocusesTheName() {
        QFETCH(QString, lastFocus);
        QFETCH(bool, editing);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 9, 4, 1);
        PrizeEditDialog frm(testStore());
        for (int opening = 0; opening < 2; ++opening) {
            if (editing)
                frm.startEditing(prizeRow(env, id));
            else
                frm.startAdding();
            // focused is captured by reference and written before exec returns, so it is read only
            // afterwards.
            QWidget* focused = nullptr;
            QTimer::singleShot(0, &frm, [&] {
                focused = frm.focusWidget();
                frm.findChild<QWidget*>(lastFocus)->setFocus();
                frm.reject();
            });
            frm.exec();
            QCOMPARE(focused, child<QLineEdit>(frm, "edtTitle"));
            // It closed with the focus elsewhere.
            QVERIFY(frm.focusWidget() != child<QLineEdit>(frm, "edtTitle"));
        }
    }

    // Another program holding the database: the save is told in one Chinese
    // box, the editor stays open with the fields as typed.
    void aSaveUnderAnotherProgramsLockIsToldOnce() {
        // Only the title is set; the numbers keep their defaults of 1 and 1, so the save gets past
        // validation and reaches the database.
        UiTestEnv env;
        PrizeEditDialog frm(testStore());
        frm.startAdding();
        frm.show();
        child<QLineEdit>(frm, "edtTitle")->setText("特等奖");
        OtherProgram other(env);
        // An empty string means the other connection took the exclusive lock without error.
        QCOMPARE(other.exec("BEGIN EXCLUSIVE"), QString());
        QTest::mouseClick(child<QPushButton>(frm, "btnSave"), Qt::LeftButton);
        // Exactly one scripted dialog is logged for the failed save, and it is of the error kind.
        QCOMPARE(Dialogs::Script::log().size(), 1);
        const QString box = Dialogs::Script::texts(Dialogs::Kind::Error).value(0);
        QVERIFY2(
            box.startsWith("奖项没有保存。数据文件正被另一个程序使用，请关闭那个程序后再试一次。"),
            qPrintable(box));
        QVERIFY(frm.isVisible());
        QCOMPARE(child<QLineEdit>(frm, "edtTitle")->text(), QString("特等奖"));
        // After the other connection rolls back, the table is still empty, so the refused save
        // left nothing pending.
        QCOMPARE(other.exec("ROLLBACK"), QString());
        QCOMPARE(env.scalar("select count(*) from tb_Prize"), QString("0"));
    }

    // A save refusal is about the attempt just made: a later showing starts without it.
    void aRefusedSaveLeavesNoMessageBehind_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("title bar") << "close";
    }
    // The refused save's message must not survive closing; the comparison trims because the reset
    // message may be blank spaces rather than empty.
    void aRefusedSaveLeavesNoMessageBehind() {
        QFETCH(QString, how);
        UiTestEnv env;
        PrizeEditDialog frm(testStore());
        frm.startAdding();
        frm.show();
        QTest::mouseClick(child<QPushButton>(frm, "btnSave"),
                          Qt::LeftButton); // boxes still "1", no name
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QStringLiteral("请输入奖项名称！"));
        if (how == "esc")
            QTest::keyClick(child<QLineEdit>(frm, "edtTitle"), Qt::Key_Escape);
        else if (how == "cancel")
            QTest::mouseClick(child<QPushButton>(frm, "btnCancel"), Qt::LeftButton);
        else
            frm.close();
        QVERIFY(!frm.isVisible());
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text().trimmed(), QString());
        QCOMPARE(env.scalar("select count(*) from tb_Prize"), QStringLiteral("0"));
    }

    // Only a box whose text really changes explains the numbers again.
    void loadingNumbersTheBoxesAlreadyHold_data() {
        // setText signals a change only when the text differs, and a fresh dialog holds 1 and 1.
        // Loading 1 and 1 therefore leaves "暂无说明" and the twelve spaces, while 5 and 1 changes one
        // box, explains 5 rounds and clears lblMsg.
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("per");
        QTest::addColumn<QString>("times");
        QTest::newRow("both unchanged") << 1 << 1 << "暂无说明";
        QTest::newRow("only the first changes") << 5 << 1 << "该奖项分成 5 次抽取：每次抽取 1 名！";
    }
    void loadingNumbersTheBoxesAlreadyHold() {
        QFETCH(int, all);
        QFETCH(int, per);
        QFETCH(QString, times);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", all, per, 1);
        PrizeEditDialog frm(testStore());
        frm.startEditing(prizeRow(env, id));
        QCOMPARE(child<QLabel>(frm, "lblPrizeTimes")->text(), times);
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(),
                 times == QStringLiteral("暂无说明") ? QString(12, ' ') : QString());
    }

    // The preview is loaded at each choice. A real picture shows; a broken PNG, a text file, the
    // no-picture entry, or a listed file deleted since listing each leave the pixmap null.
    void previewFollowsTheUsersChoice() {
        UiTestEnv env;
        makePicture(env, "a.png");
        makeFile(env, "broken.png", "no picture in here");
        makeFile(env, "notes.txt", "text");
        PrizeEditDialog frm(testStore());
        frm.show();
        choose(child<QComboBox>(frm, "cbbPicName"), "a.png");
        QVERIFY(!child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        choose(child<QComboBox>(frm, "cbbPicName"), "broken.png");
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        choose(child<QComboBox>(frm, "cbbPicName"), "a.png");
        choose(child<QComboBox>(frm, "cbbPicName"), kNoPicture);
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        choose(child<QComboBox>(frm, "cbbPicName"), "a.png");
        // a.png is still listed after its removal; the later choice shows that the file is read
        // again rather than reused from the earlier preview.
        QFile::remove(pictureDir(env) + "a.png");
        choose(child<QComboBox>(frm, "cbbPicName"), "notes.txt");
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
        choose(child<QComboBox>(frm, "cbbPicName"), "a.png"); // removed meanwhile
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
    }

    // The combo is filled at construction, so gone.png stays listed and is selected on editing
    // even though its file was removed; the preview stays empty.
    void editingAPrizeWhosePictureIsGone() {
        UiTestEnv env;
        makePicture(env, "a.png");
        makePicture(env, "gone.png");
        const QString id = env.addPrize("一等奖", 1, 1, 1, "", "gone.png");
        PrizeEditDialog frm(testStore()); // lists gone.png
        QFile::remove(pictureDir(env) + "gone.png");
        frm.startEditing(prizeRow(env, id));
        QCOMPARE(child<QComboBox>(frm, "cbbPicName")->currentText(), QStringLiteral("gone.png"));
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());

        child<QPushButton>(frm, "btnCancel")->click();
        // After a refresh gone.png is no longer listed, so the stored name matches no entry and
        // nothing is selected.
        child<QPushButton>(frm, "btnRefreshPicList")->click();
        frm.startEditing(prizeRow(env, id));
        QCOMPARE(child<QComboBox>(frm, "cbbPicName")->currentIndex(), -1);
        QVERIFY(child<QLabel>(frm, "imgPrize")->pixmap().isNull());
    }

    // A refresh relists the folder and clears the selection, but leaves the preview of the last
    // chosen picture in place.
    void refreshListsNewFiles() {
        UiTestEnv env;
        makePicture(env, "a.png");
        PrizeEditDialog frm(testStore());
        choose(child<QComboBox>(frm, "cbbPicName"), "a.png");
        makePicture(env, "c.png");
        QTest::mouseClick(child<QPushButton>(frm, "btnRefreshPicList"), Qt::LeftButton);
        QStringList list = entries(child<QComboBox>(frm, "cbbPicName"));
        QCOMPARE(list.takeLast(), kNoPicture);
        list.sort();
        QCOMPARE(list, QStringList({"a.png", "c.png"}));
        QCOMPARE(child<QComboBox>(frm, "cbbPicName")->currentIndex(), -1);
        QVERIFY(!child<QLabel>(frm, "imgPrize")->pixmap().isNull()); // the preview stays as it was
    }

    void openFolderHandsThePictureFolderToTheDesktop() {
        UiTestEnv env;
        QStringList opened;
        // The hook records the path instead of handing it to the desktop.
        setShellOpenHook([&](const QString& path) { opened << path; });
        PrizeEditDialog frm(testStore());
        QTest::mouseClick(child<QPushButton>(frm, "btnOpenPicFolder"), Qt::LeftButton);
        // The hook is reset before comparing because a failing QCOMPARE returns at once, which
        // would leave a hook that refers to the local list.
        setShellOpenHook(nullptr);
        QCOMPARE(opened, QStringList({env.dir() + "/Data/奖品图片/"}));
    }
};

// QTEST_MAIN creates the application object that widgets and the clipboard need and runs every
// private slot. The moc include supplies the meta-object code for the Q_OBJECT class defined in
// this file.
QTEST_MAIN(TestPrizeEditDialog)
#include "test_prizeedit.moc"

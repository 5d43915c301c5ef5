/*
 * Drives the name import window through its named child controls and checks its texts, the rows it
 * writes to tb_Name, and the dialogs, signals and counters it produces. Each test builds a
 * UiTestEnv and a NameImportWindow over testStore(), then reads results back with env queries,
 * QSignalSpy and the Dialogs::Script log. Pasted lines are stored with counts of stored, repeated
 * and empty lines; photos are matched from a folder by file name. Further cases cover a locked
 * database, inserts refused by a trigger, a running draw round, and a long import that is
 * cancelled or receives clicks and keys while it runs.
 */
#include "TestSupport.h"

#include "app/AppRoot.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "ui/common/Dialogs.h"
#include "ui/names/NameImportWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Titles in id order, which is insertion order, so the expected lists show both content and order.
QStringList titles(TestEnv& env) {
    return env.column("select Title from tb_Name order by id");
}

// Stops the run with the control's name through qFatal when no child has that object name, rather
// than failing later on a null pointer.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QString text(QWidget& w, const char* label) {
    return child<QLabel>(w, label)->text();
}

// The order matches the captions: stored, repeated lines left out, empty lines left out.
QStringList counters(QWidget& w) {
    return {text(w, "lblSaveCount"), text(w, "lblRepeatCount"), text(w, "lblEmptyCount")};
}

// Replaces the whole text of the area and then clicks import; the tests read results right after
// this call, so the click returns only once the import has ended.
void importText(NameImportWindow& frm, const QString& pasted) {
    child<QPlainTextEdit>(frm, "mmName")->setPlainText(pasted);
    child<QPushButton>(frm, "btnImport")->click();
}

} // namespace

class TestNameImportWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Photos named like participants (ASCII case aside, any ending of a
    // picture) are copied into Data/人员照片 and become their photos; the rest
    // stay where they are.
    void photosAreMatchedFromAFolder() {
        UiTestEnv env;
        // Only Cy is left without a photo: its file is not a picture, and Nobody.jpg matches no
        // participant.
        env.addNames({"Ann", "Bob", QStringLiteral("张伟（市场部）"), "Cy"});
        const QString folder = env.dir() + QStringLiteral("照片/");
        QDir().mkpath(folder);
        for (const QString& name : {QStringLiteral("Ann.jpg"), QStringLiteral("bob.PNG"),
                                    QStringLiteral("张伟（市场部）.jpeg"),
                                    QStringLiteral("Nobody.jpg"), QStringLiteral("Cy.txt")}) {
            QFile f(folder + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file holds its own name so that it is not empty.
            f.write(name.toUtf8());
        }
        NameImportWindow frm(testStore());
        QSignalSpy finished(&frm, &NameImportWindow::storingFinished);
        // Cancelled: nothing happens.
        child<QPushButton>(frm, "btnMatchPhotos")->click();
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Info), QStringList());
        QCOMPARE(child<QPushButton>(frm, "btnMatchPhotos")->text(),
                 QStringLiteral("从照片文件夹匹配…"));
        Dialogs::Script::answerFolder(folder);
        child<QPushButton>(frm, "btnMatchPhotos")->click();
        // Four of the files are pictures and three of them match participants; bob.PNG matches Bob
        // because ASCII case is ignored.
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Info),
                 QStringList(
                     {QStringLiteral("照片文件夹中有 4 张照片，3 位参选人匹配到照片"
                                     "（文件名与抽奖显示内容相同），已复制到“人员照片”文件夹。")}));
        // PicName keeps the file's own spelling, for example "bob.PNG", and coalesce turns Cy's
        // missing photo into an empty string.
        QCOMPARE(env.column("select coalesce(PicName, '') from tb_Name order by id"),
                 QStringList({"Ann.jpg", "bob.PNG", QStringLiteral("张伟（市场部）.jpeg"), ""}));
        QStringList copied =
            QDir(env.dataDir() + QStringLiteral("人员照片")).entryList(QDir::Files);
        copied.sort();
        QCOMPARE(copied,
                 QStringList({"Ann.jpg", "bob.PNG", QStringLiteral("张伟（市场部）.jpeg")}));
        // One storingFinished in all: the cancelled click emits nothing, the match emits once.
        QCOMPARE(finished.count(), 1);
    }

    void layoutAndTexts() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        QCOMPARE(frm.objectName(), QString("frmNameImport"));
        QCOMPARE(frm.windowTitle(), QString("导入名单"));
        QVERIFY(!frm.isModal());
        QCOMPARE(child<QGroupBox>(frm, "grpEdit")->title(), QString("第一步：编辑名单"));
        QCOMPARE(child<QGroupBox>(frm, "grpImport")->title(), QString("第二步：导入名单"));
        QCOMPARE(
            text(frm, "lblNote"),
            QString("注意: \n"
                    "1. 把 txt 或 Excel等等 里面的名单内容复制粘贴到左下侧的输入框中；\n"
                    "2. 一个参选人占一行，抽奖时是随机抽取的，非顺序滚动，可以不打乱名单；\n"
                    "3. 同名同姓的参选人请务必加以区分，如：李四（财务部） 、李四（人事部）；\n"
                    "4.为了抽奖滚动时整齐好看，保存名单前建议进行名单等长处理。\n\n\n"));
        QCOMPARE(text(frm, "lblRowCountCaption"), QString("当前总行数:"));
        QCOMPARE(text(frm, "lblSaveCaption"), QString("成功导入记录:"));
        QCOMPARE(text(frm, "lblRepeatCaption"), QString("排除重复记录:"));
        QCOMPARE(text(frm, "lblEmptyCaption"), QString("排除空行记录:"));
        QCOMPARE(counters(frm), (QStringList{"0", "0", "0"}));
        auto* import = child<QPushButton>(frm, "btnImport");
        QCOMPARE(import->text(), QString("导入左侧名单"));
        QVERIFY(import->isDefault());
        QCOMPARE(child<QPushButton>(frm, "btnClean")->text(), QString("清空左侧名单"));
        QCOMPARE(child<QPushButton>(frm, "btnReadFile")->text(), QString("从文件读取…"));
        for (const char* red :
             {"lblNote", "lblRowCount", "lblSaveCount", "lblRepeatCount", "lblEmptyCount"})
            QCOMPARE(child<QLabel>(frm, red)->palette().color(QPalette::WindowText),
                     QColor(Qt::red));

        // Four sample lines, two of them two names with a blank between, all equally wide.
        auto* mm = child<QPlainTextEdit>(frm, "mmName");
        QVERIFY(mm->font().bold());
        const QStringList samples = mm->toPlainText().split('\n');
        QCOMPARE(samples.size(), 4);
        QCOMPARE(text(frm, "lblRowCount"), QString("4"));
        const QFontMetrics metrics(mm->font());
        int withBlank = 0;
        for (const QString& s : samples) {
            // Every sample line must have the same pixel width as the first in the area's bold
            // font; two of them are three characters long with a blank in the middle.
            QCOMPARE(metrics.horizontalAdvance(s), metrics.horizontalAdvance(samples[0]));
            withBlank += s.size() == 3 && s[1].isSpace();
        }
        QCOMPARE(withBlank, 2);
    }

    void import_data() {
        // Columns: titles already stored, pasted text, expected counters (stored, repeated, empty)
        // and the expected table in id order.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QStringList>("stored");
        // A line break at the end does not make an empty line: 2 stored, 0 empty.
        QTest::newRow("final line break")
            << QStringList{} << "Ann\nBob\n"
            << QStringList{"2", "0", "0"} << QStringList{"Ann", "Bob"};
        // The empty line, the blanks-only line and the tab-only line count as 3 empty lines.
        QTest::newRow("blank and tab-only lines")
            << QStringList{} << "Ann\n\n  \n\t\nBob" << QStringList{"2", "0", "3"}
            << QStringList{"Ann", "Bob"};
        // Blanks at both ends are trimmed while the two inner blanks stay.
        QTest::newRow("inner blanks kept")
            << QStringList{} << QString::fromUtf16(u"  王  五 \n") << QStringList{"1", "0", "0"}
            << QStringList{QString::fromUtf16(u"王  五")};
        // "tom" repeats "Tom" from the same paste and "cy" repeats the stored "Cy", so repeats are
        // found regardless of case: Tom and Ann are stored and 2 are repeated.
        QTest::newRow("twice in one paste, Tom vs tom")
            << QStringList{"Cy"} << "Tom\ntom\nAnn\ncy" << QStringList{"2", "2", "0"}
            << QStringList{"Cy", "Tom", "Ann"};
        // The quote is stored as written.
        QTest::newRow("a quote") << QStringList{} << "O'Brien" << QStringList{"1", "0", "0"}
                                 << QStringList{"O'Brien"};
        // An empty area gives zero counts and leaves the table unchanged.
        QTest::newRow("empty area")
            << QStringList{"Cy"} << "" << QStringList{"0", "0", "0"} << QStringList{"Cy"};
    }
    void import() {
        QFETCH(QStringList, existing);
        QFETCH(QString, pasted);
        QFETCH(QStringList, counters);
        QFETCH(QStringList, stored);
        UiTestEnv env;
        env.addNames(existing);
        NameImportWindow frm(testStore());
        QSignalSpy finished(&frm, &NameImportWindow::storingFinished);
        QSignalSpy busy(&frm, &NameImportWindow::busyChanged);
        importText(frm, pasted);
        QCOMPARE(::counters(frm), counters);
        QCOMPARE(titles(env), stored);
        QCOMPARE(finished.size(), 1); // the participant list reloads, also after nothing
        // busyChanged fires exactly twice, true at the start and false at the end, and the bar
        // ends at its maximum.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy[0][0].toBool(), true);
        QCOMPARE(busy[1][0].toBool(), false);
        QCOMPARE(child<QProgressBar>(frm, "prgProgress")->value(),
                 child<QProgressBar>(frm, "prgProgress")->maximum());
    }

    // A second click with the same text finds all 3 names already stored; the one empty line is
    // counted again.
    void sameListTwice() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        importText(frm, "Ann\nBob\n\nCy");
        QCOMPARE(counters(frm), (QStringList{"3", "0", "1"}));
        child<QPushButton>(frm, "btnImport")->click();
        QCOMPARE(counters(frm), (QStringList{"0", "3", "1"}));
        QCOMPARE(titles(env), (QStringList{"Ann", "Bob", "Cy"}));
    }

    void lineCountAndClean() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        frm.show();
        auto* mm = child<QPlainTextEdit>(frm, "mmName");
        importText(frm, "Ann\n\nBob\n");
        // "Ann\n\nBob\n" counts 3 rows because the final line break adds none.
        QCOMPARE(text(frm, "lblRowCount"), QString("3"));
        mm->clear();
        mm->setFocus();
        QTest::keyClicks(mm, "Ann");
        QCOMPARE(text(frm, "lblRowCount"), QString("1"));
        QTest::keyClick(mm, Qt::Key_Return); // Enter belongs to the text area
        QCOMPARE(text(frm, "lblRowCount"), QString("1"));
        // After Return the text is "Ann\n", still 1 row; the typed blank makes a second line, so
        // 2.
        QTest::keyClicks(mm, " ");
        QCOMPARE(text(frm, "lblRowCount"), QString("2"));
        QCOMPARE(counters(frm), (QStringList{"2", "0", "1"}));
        child<QPushButton>(frm, "btnClean")->click();
        QCOMPARE(mm->toPlainText(), QString());
        QCOMPARE(text(frm, "lblRowCount"), QString("0"));
        QCOMPARE(counters(frm), (QStringList{"2", "0", "1"})); // the counters stay
    }

    // Esc hides the window without clearing it: after showing it again the text and the counters
    // from the import (one Ann stored, one repeated) are unchanged.
    void escClosesAndKeepsTheText() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        frm.show();
        importText(frm, "Ann\nAnn");
        auto* mm = child<QPlainTextEdit>(frm, "mmName");
        mm->setFocus();
        QTest::keyClick(mm, Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
        frm.show();
        QCOMPARE(mm->toPlainText(), QString("Ann\nAnn"));
        QCOMPARE(counters(frm), (QStringList{"1", "1", "0"}));
    }

    // Another program holding the database: exactly one box, which says in
    // Chinese what was not done and what to do, then the engine's text;
    // nothing is stored, the list still reloads, and the draw was free again
    // before the box came up.
    void lockedDatabase() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        QSignalSpy finished(&frm, &NameImportWindow::storingFinished);
        QSignalSpy started(&frm, &NameImportWindow::bulkWorkStarted);
        QSignalSpy ended(&frm, &NameImportWindow::bulkWorkEnded);
        // This connection inserts without committing, so it holds the database's write lock until
        // the commit below; the import meets a locked database.
        SqlBatch other(kDatabaseFile);
        QVERIFY(other.exec(other.prepare("insert into tb_Name(Title) values('held')"), {}));
        qsizetype endedWhenAsked = -1;
        // Records how many bulkWorkEnded signals have arrived while the error box is up; the
        // expected 1 shows the draw was freed before the box appeared.
        Dialogs::Script::whileNextDialogIsUp([&] { endedWhenAsked = ended.size(); });
        importText(frm, "Ann");
        QCOMPARE(Dialogs::Script::log().size(), 1);
        const QStringList errors = Dialogs::Script::texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(
            errors[0].startsWith("导入名单没有完成：没有保存任何记录。数据文件正被另一个程序使用，"
                                 "请关闭那个程序后再试一次。\n\n"),
            qPrintable(errors[0]));
        QVERIFY(errors[0].contains("database is locked"));
        QCOMPARE(counters(frm), (QStringList{"0", "0", "0"}));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(started.size(), 1);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(endedWhenAsked, 1);
        QVERIFY(!frm.isBusy());
        // After the commit only the other connection's row is in the table.
        other.commit();
        QCOMPARE(titles(env), QStringList{"held"});
    }

    // The same in the whole program, where the participant list reloads after
    // the import: still exactly one box for the one click.
    void lockedDatabaseInTheWholeProgram() {
        UiTestEnv env;
        env.addNames({"Cy"});
        AppRoot root;
        // Drops the dialogs logged while AppRoot was being built, so the log counts only the boxes
        // caused by the click.
        Dialogs::Script::clear();
        OtherProgram other(env);
        // An empty string from exec means the statement ran; BEGIN IMMEDIATE takes the write lock
        // and keeps it until the ROLLBACK below, which leaves only Cy.
        QCOMPARE(other.exec("BEGIN IMMEDIATE; insert into tb_Name(Title) values('held')"),
                 QString());
        importText(*root.nameImport(), "Ann\nBob");
        QCOMPARE(Dialogs::Script::log().size(), 1);
        QVERIFY(Dialogs::Script::log()[0].text.startsWith("导入名单没有完成：没有保存任何记录。"));
        QCOMPARE(other.exec("ROLLBACK"), QString());
        QCOMPARE(titles(env), QStringList{"Cy"});
    }

    // Inserts refused one by one (the rest stored): still one box for the import.
    void refusedLinesAreToldInOneBox() {
        UiTestEnv env;
        // The trigger aborts each insert whose title starts with "bad", so of the four lines a and
        // b are stored and 2 are refused, and the box carries the engine's text "refused".
        env.exec("create trigger refuse before insert on tb_Name when new.Title like 'bad%' "
                 "begin select raise(abort, 'refused'); end");
        NameImportWindow frm(testStore());
        importText(frm, "a\nbad1\nb\nbad2");
        QCOMPARE(Dialogs::Script::log().size(), 1);
        const QString box = Dialogs::Script::texts(Dialogs::Kind::Error).value(0);
        QVERIFY2(box.startsWith("导入名单时有 2 条记录未能保存（其余 2 条已保存）。"),
                 qPrintable(box));
        QVERIFY(box.contains("refused"));
        QCOMPARE(titles(env), (QStringList{"a", "b"}));
    }

    // While a round rolls no import begins: one clear message, nothing stored,
    // the draw is not held. Once the round has stopped the import works.
    void noImportWhileARoundRolls() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        QSignalSpy started(&frm, &NameImportWindow::bulkWorkStarted);
        QSignalSpy finished(&frm, &NameImportWindow::storingFinished);
        // While a round runs, the click shows only a message: no bulk work starts, storingFinished
        // is not emitted, and the text stays in the area.
        frm.setRoundRunning(true);
        importText(frm, "Ann");
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Message),
                 QStringList{"正在抽奖，现在不能导入名单。请先按空格键停止本轮抽奖，再导入名单。"});
        QCOMPARE(Dialogs::Script::log().size(), 1);
        QCOMPARE(started.size(), 0);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(titles(env), QStringList{});
        QCOMPARE(child<QPlainTextEdit>(frm, "mmName")->toPlainText(), QString("Ann"));

        // Clears the log so the empty log below shows that the import after the round raises no
        // dialog.
        Dialogs::Script::clear();
        frm.setRoundRunning(false);
        child<QPushButton>(frm, "btnImport")->click();
        QVERIFY(Dialogs::Script::log().isEmpty());
        QCOMPARE(titles(env), QStringList{"Ann"});
        QCOMPARE(started.size(), 1);
    }

    // "取消" stops a long import after the piece it is in: what is stored
    // stays and the counters say exactly that; no box, the draw is free.
    void cancelStopsAndKeepsWhatIsStored() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        frm.show();
        auto* stop = child<QPushButton>(frm, "btnStop");
        QCOMPARE(stop->text(), QString("取消"));
        QVERIFY(!stop->isEnabled());
        QStringList lines;
        // 40000 lines keep the import busy long enough that the zero-time timer below fires while
        // it runs.
        for (int i = 0; i < 40000; ++i)
            lines << QStringLiteral("N%1").arg(i);
        child<QPlainTextEdit>(frm, "mmName")->setPlainText(lines.join('\n'));
        QSignalSpy ended(&frm, &NameImportWindow::bulkWorkEnded);
        bool enabledDuring = false;
        // Runs inside the import while it handles events: the stop button must be enabled then,
        // and clicking it ends the import after the piece in progress.
        QTimer::singleShot(0, &frm, [&] {
            enabledDuring = stop->isEnabled();
            stop->click();
        });
        child<QPushButton>(frm, "btnImport")->click();
        QVERIFY(enabledDuring);
        QVERIFY(!stop->isEnabled());
        QVERIFY(!frm.isBusy());
        QCOMPARE(ended.size(), 1);
        QVERIFY(Dialogs::Script::log().isEmpty());
        const qint64 stored = text(frm, "lblSaveCount").toLongLong();
        // Some lines but not all were stored, the table count equals the counter, and the bar
        // stays below its maximum.
        QVERIFY(stored > 0 && stored < 40000);
        QCOMPARE(env.scalar("select count(*) from tb_Name").toLongLong(), stored);
        QVERIFY(child<QProgressBar>(frm, "prgProgress")->value() <
                child<QProgressBar>(frm, "prgProgress")->maximum());
    }

    void readFromFileHook() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        auto* mm = child<QPlainTextEdit>(frm, "mmName");
        auto* button = child<QPushButton>(frm, "btnReadFile");
        std::optional<QStringList> answer = QStringList{"x", "", "y"};
        int calls = 0;
        // Replaces reading from a file: the returned lines are joined with line breaks, the empty
        // one included, so the text becomes "x\n\ny" with 3 rows.
        frm.readListFile = [&] {
            ++calls;
            return answer;
        };
        button->click();
        QCOMPARE(calls, 1);
        QCOMPARE(mm->toPlainText(), QString("x\n\ny"));
        QCOMPARE(text(frm, "lblRowCount"), QString("3"));
        // An empty answer means cancelled and must leave the text as it was.
        answer.reset(); // cancelled: the text stays
        button->click();
        QCOMPARE(calls, 2);
        QCOMPARE(mm->toPlainText(), QString("x\n\ny"));
    }

    // A long import: the counters and the bar grow while the window keeps
    // handling events; a second click, Clear and Esc meanwhile start nothing
    // and change nothing, and the window closes when the import has ended.
    void duringALongImport() {
        UiTestEnv env;
        NameImportWindow frm(testStore());
        frm.show();
        QStringList lines;
        for (int i = 0; i < 40000; ++i)
            lines << QStringLiteral("N%1").arg(i);
        auto* mm = child<QPlainTextEdit>(frm, "mmName");
        mm->setPlainText(lines.join('\n'));
        QSignalSpy finished(&frm, &NameImportWindow::storingFinished);
        qint64 seenStored = -1;
        int seenBar = -1;
        bool stayed = false;
        // Fires while the import runs: it reads the counter and the bar, which must be partly
        // advanced, and then tries import, clear and Esc both through the controls and through
        // importLines and clearText directly; none of them may start anything or change the text.
        QTimer::singleShot(0, &frm, [&] {
            seenStored = text(frm, "lblSaveCount").toLongLong();
            seenBar = child<QProgressBar>(frm, "prgProgress")->value();
            QVERIFY(mm->isReadOnly());
            child<QPushButton>(frm, "btnImport")->click();
            frm.importLines();
            child<QPushButton>(frm, "btnClean")->click();
            frm.clearText();
            // Esc during the import leaves the window visible; it is hidden once the import has
            // ended.
            QTest::keyClick(&frm, Qt::Key_Escape);
            stayed = frm.isVisible();
        });
        child<QPushButton>(frm, "btnImport")->click();
        QVERIFY(seenStored > 0 && seenStored < 40000);
        QVERIFY(seenBar > 0 && seenBar < 1000);
        QVERIFY(stayed);
        QVERIFY(!frm.isVisible());
        QCOMPARE(finished.size(), 1);
        // All 40000 lines are stored, the text is unchanged, and the area is editable again.
        QCOMPARE(counters(frm), (QStringList{"40000", "0", "0"}));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QString("40000"));
        QCOMPARE(mm->toPlainText(), lines.join('\n'));
        QVERIFY(!mm->isReadOnly());
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed for the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestNameImportWindow)
#include "test_nameimportwindow.moc"

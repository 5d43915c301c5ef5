/*
 * Feeds awkward texts through the store and the participant list window, checking each comes back
 * unchanged and that no text alters the database. Each data row stores the text as a participant
 * and as both prize fields, then records a round with it as the one winner. It reads the text back
 * through prizes, results and the draw log, then through the NameListWindow grid, where a cell is
 * edited to the text with "改" in front. A snapshot of sqlite_master taken first must be equal at
 * the end. A second slot checks that confirmation questions wrap embedded names and prizes in
 * isolate marks.
 */
#include "TestSupport.h"

#include "core/draw/DrawSession.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/names/NameListWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Texts a user or another client may hand the program: each is stored and
// shown back exactly, and none changes what a statement does.
class TestBadInput : public QObject {
    Q_OBJECT

    static QStringList schema(TestEnv& env) {
        // Lists every schema object as "type name" in name order, so any dropped or added table,
        // index or trigger changes the list.
        return env.column("select type || ' ' || name from sqlite_master order by name");
    }

private Q_SLOTS:
    void textsAreStoredAndShownExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("O'Neil \"the\" ‘quoted’");
        QTest::newRow("backslashes") << QStringLiteral("C:\\\\名单\\'x\\");
        QTest::newRow("percent and underscore") << QStringLiteral("100%_抽_%");
        QTest::newRow("statement piece") << QStringLiteral("'); drop table tb_Name; --");
        QTest::newRow("another piece") << QStringLiteral("x' or '1'='1");
        QTest::newRow("a NUL") << (QStringLiteral("甲") + QChar(0) + QStringLiteral("乙"));
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01\x1f\x7f c");
        QTest::newRow("emoji and other planes") << QStringLiteral("🎉抽奖🧧 𠀋𝔘");
        QTest::newRow("right to left") << QStringLiteral("\u202Eمحمد אבי\u202C 1 2 3");
        // One code point repeated 10,000 times tests length rather than content.
        QTest::newRow("10,000 characters") << QString(10000, QChar(u'长'));
    }
    void textsAreStoredAndShownExactly() {
        QFETCH(QString, text);
        UiTestEnv env;
        const QStringList schemaBefore = schema(env);
        // Two plain names besides the test text; the expected list further down shows "前" is the
        // entry the grid edit replaces.
        env.addNames({"前", "后"});

        // The store: as a participant and as a prize's names.
        QVERIFY(testStore().addName(text).ok);
        QVERIFY(testStore().nameExists(text));
        // The same text serves as the prize's title and its prize name, both read back below.
        QVERIFY(testStore().addPrize({text, 1, 1, text, QString()}).ok);
        const QList<Prize> prizes = testStore().prizes();
        QCOMPARE(prizes.size(), 1);
        QCOMPARE(prizes[0].title, text);
        QCOMPARE(prizes[0].prizeTitle, text);
        // Records one round for that prize with the text as its sole winner; recorded must list it
        // unchanged.
        const RoundRecord round = testStore().recordRound(prizes[0].id, {text}, 1);
        QVERIFY2(round.result.ok, qPrintable(round.result.error));
        QCOMPARE(round.recorded, QStringList({text}));
        QCOMPARE(testStore().results().value(0).winners, QStringList({text}));
        QCOMPARE(testStore().drawLog().value(0).title, text);
        QCOMPARE(testStore().drawLog().value(0).prizeName, text);

        // The participant list shows it as stored; an edit in the grid
        // stores the text as typed.
        NameListWindow frm(testStore());
        frm.show();
        frm.loadNameList(false);
        QCOMPARE(frm.adapter()->cell(2, 2), text);
        QCOMPARE(frm.adapter()->cell(3, 2), text); // the prize it won
        frm.adapter()->editCell(0, 2);
        // The grid's in-place editor is a QLineEdit inside the viewport of the view named "vst".
        QLineEdit* editor = child<QTableView>(frm, "vst")->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // selectAll then insert replaces the cell's old content rather than appending to it.
        editor->selectAll();
        editor->insert(QStringLiteral("改") + text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits the edit; QTRY waits until the adapter has left editing mode.
        QTRY_VERIFY(!frm.adapter()->isEditing());
        QCoreApplication::processEvents();
        QCOMPARE(frm.adapter()->cell(2, 0), QStringLiteral("改") + text);
        // The edit must not have raised any dialog.
        QCOMPARE(Dialogs::Script::log().size(), 0);

        QStringList titles;
        for (const Participant& p : testStore().participants(false))
            titles << p.title;
        // Only the edited entry changed; "后" and the stored test text are as before.
        QCOMPARE(titles, QStringList({QStringLiteral("改") + text, "后", text}));
        // No statement did more than it says.
        QCOMPARE(schema(env), schemaBefore);
        // Exactly one participant holds a prize, so no statement assigned prizes beyond the
        // recorded round.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("1"));
    }

    // A right-to-left override in a name or a prize ends with it: the
    // question's own words stay in their order around it.
    void questionsIsolateTheNamesTheyEmbed() {
        UiTestEnv env;
        // U+202E is the right-to-left override, here at the start of both the name and the prize.
        const QString name = QStringLiteral("\u202Eأحمد");
        const QString prize = QStringLiteral("\u202E一等奖");
        const QString id = env.addPrize(prize, 1, 1, 1);
        env.addNames({name});
        env.exec("update tb_Name set PrizeID = " + id);
        NameListWindow frm(testStore());
        frm.show();
        frm.loadNameList(false);
        frm.adapter()->selectRow(0, true);
        // Each question is answered not-yes, so neither voiding nor deleting goes ahead and only
        // the question texts are left to compare.
        Dialogs::Script::answerYes(false);
        child<QPushButton>(frm, "btnVoidLucky")->click();
        Dialogs::Script::answerYes(false);
        child<QPushButton>(frm, "btnDelete")->click();
        // U+2068 (first strong isolate) and U+2069 (pop directional isolate) enclose each embedded
        // name or prize, so its override stops at the closing mark.
        const QString fsi = QStringLiteral("\u2068"), pdi = QStringLiteral("\u2069");
        QCOMPARE(
            Dialogs::Script::texts(Dialogs::Kind::Question),
            QStringList({"确定作废“" + fsi + name + pdi + "”的中奖资格（" + fsi + prize + pdi +
                             "）并重新抽取该名额吗？",
                         "删除后不能恢复，是否确定删除：" + fsi + name + pdi + " ？\r注意：“" +
                             fsi + name + pdi + "”已中奖（" + fsi + prize + pdi +
                             "），删除后该中奖记录作废、名额空出，抽奖记录中会记下这次删除。"}));
    }
};

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"

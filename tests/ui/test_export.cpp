/*
 * Tests exportGridToText, which writes the visible columns of a GridAdapter table either to a text
 * file or to an xlsx workbook. The target is chosen through the save dialog. Dialogs::Script
 * supplies the dialog answers (path, filter kind, yes or no) and records every dialog shown, so
 * each test can check both the written bytes and the dialogs that were raised. init sets the
 * export encoding to UTF-8 before every test and cleanupTestCase clears it; tests that need GBK or
 * the configured encoding set it themselves. The failure tests check that an error is raised or
 * reported, that an existing file keeps its bytes, and that no extra files are left in the folder.
 */
#include "TestSupport.h"

#include "core/settings/Settings.h"
#include "core/support/AppError.h"
#include "core/support/ListFileReader.h"
#include "core/support/TextCodec.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using Dialogs::Kind;
using Dialogs::Script;

namespace {

// The participant list's columns: "序号", hidden "id", the display text, the prize.
struct NameGrid {
    QTableView view;
    std::unique_ptr<GridAdapter> adapter;

    // The columns are defined between beginUpdate and endUpdate. The id column gets false as its
    // third argument, which hides it, so exports leave it out.
    NameGrid() {
        adapter = std::make_unique<GridAdapter>(&view, true);
        adapter->beginUpdate();
        adapter->addColumn(QStringLiteral("序号"), 70, true);
        adapter->addColumn(QStringLiteral("id"), 30, false);
        adapter->addColumn(QStringLiteral("抽奖显示内容(不能重复)"), 300, true);
        adapter->addColumn(QStringLiteral("中奖奖项"), 150, true);
        adapter->endUpdate();
        view.show();
    }

    // Each row lists its cells in column-definition order, hidden id included.
    void load(const QList<QStringList>& rows) { fillGrid(adapter.get(), rows); }
};

// Returns the marker "<missing>" when the file cannot be opened, so a file that was never written
// can be compared like any other content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// QVERIFY only returns from this helper on failure, so the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The header holds the three visible titles, each followed by a tab, and ends in CR LF. The hidden
// id column does not appear.
const QByteArray kHeader = QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t\r\n").toUtf8();

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Settings::setExportCodec("UTF-8"); }
    void cleanupTestCase() { Settings::setExportCodec(QByteArray()); }

    // The workbook is read back with ListFileReader: the hidden id column is absent, the empty
    // prize cell is absent from row 1, and "007" comes back as "007".
    void anXlsxNameWritesAWorkbookOfTheSameCells() {
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "17", "007", ""},
                {"2", "18", QStringLiteral("张三"), QStringLiteral("一等奖")}});
        const QString path = env.dir() + "out.xlsx";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("全部名单"), Settings::exportCodec());
        const ListFileReader::Table table = ListFileReader::readTable(path);
        QCOMPARE(table.value(0), QStringList({"序号", "抽奖显示内容(不能重复)", "中奖奖项"}));
        QCOMPARE(table.value(1), QStringList({"1", "007"}));
        QCOMPARE(table.value(2),
                 QStringList({"2", QStringLiteral("张三"), QStringLiteral("一等奖")}));
    }

    void writesVisibleColumnsWithTabAndCrLfOnEveryLine() {
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "17", "Tom", ""},
                {"2", "18", QStringLiteral("张三"), QStringLiteral("一等奖")},
                {"3", "19", "a\tb \"q\"", "x\ny"}});
        const QString path = env.dir() + "out.txt";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("全部名单2016-04-06_153012"),
                         Settings::exportCodec());

        // Every line, including the header, ends with a tab before CR LF, even when its last cell
        // is empty.
        const QByteArray expected = kHeader + QByteArray("1\tTom\t\t\r\n") +
                                    QStringLiteral("2\t张三\t一等奖\t\r\n").toUtf8() +
                                    // no quoting; a tab or line break is a blank
                                    QByteArray("3\ta b \"q\"\tx y\t\r\n");
        QCOMPARE(readAll(path), expected);
        // The save dialog: proposed name, filter; no question, no confirmation.
        QCOMPARE(Script::log().size(), 1);
        QCOMPARE(Script::log()[0].kind, Kind::SaveFile);
        QCOMPARE(Script::log()[0].text, QStringLiteral("全部名单2016-04-06_153012"));
        // The filter string is a list of description|pattern pairs for four kinds of file.
        QCOMPARE(Script::log()[0].detail,
                 QStringLiteral("txt文件(*.txt)|*.txt|Excel 工作簿(*.xlsx)|*.xlsx|"
                                "文本文件 UTF-8（带 BOM）(*.txt)|*.txt|文本文件 GBK(*.txt)|*.txt"));
    }

    // The two extra text kinds of the save dialog write what they say,
    // whatever the configured encoding.
    void theExtraTextKindsChooseTheEncoding_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("start");
        const QByteArray utf8 = QStringLiteral("序号").toUtf8();
        QTest::newRow("usual text") << "txt文件(*.txt)" << utf8;
        QTest::newRow("UTF-8 with its mark") << QStringLiteral("文本文件 UTF-8（带 BOM）(*.txt)")
                                             << QByteArray("\xEF\xBB\xBF") + utf8;
        QTest::newRow("GBK") << QStringLiteral("文本文件 GBK(*.txt)")
                             << QByteArray("\xD0\xF2\xBA\xC5"); // 序号 in GBK
    }
    // The second answer picks the filter kind. Only the first bytes are compared, which is enough
    // to tell the encoding and any byte-order mark apart.
    void theExtraTextKindsChooseTheEncoding() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, start);
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "2", QStringLiteral("张三"), QString()}});
        const QString path = env.dir() + "kind.txt";
        Script::answerSaveFile(path, kind);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        const QByteArray written = readAll(path);
        QVERIFY2(written.startsWith(start), written.left(16).toHex().constData());
    }

    // A grid with no rows still gets the header line.
    void anEmptyGridGivesTheHeaderOnly() {
        UiTestEnv env;
        NameGrid g;
        const QString path = env.dir() + "empty.txt";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        QCOMPARE(readAll(path), kHeader);
    }

    // A chosen name with no extension is written with .txt added.
    void aNameWithoutExtensionGetsTxt() {
        UiTestEnv env;
        NameGrid g;
        Script::answerSaveFile(env.dir() + "bare");
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        QCOMPARE(readAll(env.dir() + "bare.txt"), kHeader);
    }

    void draggedColumnsAreWrittenInDefinitionOrder() {
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "5", "Ann", "P"}});
        QHeaderView* header = g.view.horizontalHeader();
        // After these two moves the prize column is shown first, yet the export keeps the
        // column-definition order.
        header->moveSection(header->visualIndex(3), 0); // "中奖奖项" dragged to the front
        header->moveSection(header->visualIndex(2), 1);
        QCOMPARE(header->logicalIndex(0), 3);
        const QString path = env.dir() + "moved.txt";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        QCOMPARE(readAll(path), kHeader + QByteArray("1\tAnn\tP\t\r\n"));
    }

    void rowsFollowTheDisplayOrder() {
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "5", "b", ""}, {"2", "6", "a", ""}});
        // The two clicks on column 2 end in ascending order, so the row with "a" comes before "b"
        // in the output even though it was loaded second.
        g.adapter->headerClick(Qt::LeftButton, 2); // descending
        g.adapter->headerClick(Qt::LeftButton, 2); // ascending
        const QString path = env.dir() + "sorted.txt";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        QCOMPARE(readAll(path), kHeader + QByteArray("2\ta\t\t\r\n1\tb\t\t\r\n"));
    }

    void cancellingWritesNothing() {
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "5", "b", ""}});
        // With no scripted path the save dialog counts as cancelled. The dialog is still logged
        // with the proposed name, but no question is asked and no file is made.
        exportGridToText(g.adapter.get(), QStringLiteral("x"),
                         Settings::exportCodec()); // no scripted file: Cancel
        QCOMPARE(Script::texts(Kind::SaveFile), QStringList({"x"}));
        QCOMPARE(Script::texts(Kind::Question), QStringList());
        QCOMPARE(QDir(env.dir()).entryList(QDir::Files), QStringList());
    }

    void overwriteQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the old file") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void overwriteQuestion() {
        QFETCH(bool, yes);
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "5", "b", ""}});
        const QString path = env.dir() + "old.txt";
        // The old content is longer than the new output, so a leftover tail would show if the file
        // were not truncated.
        const QByteArray old("a much longer old content that must not survive as a tail");
        writeFile(path, old);
        Script::answerSaveFile(path);
        Script::answerYes(yes);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        QCOMPARE(Script::texts(Kind::Question), QStringList({"该文件已经存在，要覆盖吗？"}));
        // log()[1] is the overwrite question, which comes right after the save dialog at log()[0].
        QCOMPARE(Script::log()[1].caption, QStringLiteral("确认"));
        QCOMPARE(readAll(path), yes ? kHeader + QByteArray("1\tb\t\t\r\n") : old);
    }

    void gbkRefusesWhatGbkCannotHold_data() {
        QTest::addColumn<QString>("bad");       // the entry GBK cannot hold
        QTest::addColumn<QString>("character"); // named in the message
        QTest::addColumn<bool>("oldFile");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("emoji, new file") << QStringLiteral("张三") + emoji + "x" << emoji << false;
        QTest::newRow("emoji, old file kept") << QStringLiteral("李四") + emoji << emoji << true;
        QTest::newRow("Hangul") << QStringLiteral("김민수") << QStringLiteral("김") << true;
    }
    // GBK cannot hold every character, and such an entry must stop the whole export with a single
    // error that names the first bad entry and the character. The row after it contains the same
    // character but must not raise a second message. An old file must stay as it was, and no
    // hidden or temporary file may be left behind.
    void gbkRefusesWhatGbkCannotHold() {
        QFETCH(QString, bad);
        QFETCH(QString, character);
        QFETCH(bool, oldFile);
        UiTestEnv env;
        Settings::setExportCodec("GBK");
        NameGrid g;
        // The bad entry lies beyond the first piece written.
        QList<QStringList> rows;
        // 3000 ordinary rows put the bad entry past the first piece written, so the check must
        // cover the whole grid and not just the start.
        for (int i = 0; i < 3000; ++i)
            rows << QStringList{QString::number(i + 1), QString(), QStringLiteral("张%1").arg(i)};
        rows << QStringList{"3001", "9", bad, QStringLiteral("一等奖")};
        rows << QStringList{"3002", "10", QStringLiteral("后来") + character, ""};
        g.load(rows);
        const QString path = env.dir() + "gbk.txt";
        const QByteArray old("old content");
        if (oldFile)
            writeFile(path, old);
        Script::answerSaveFile(path);
        Script::answerYes(true);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        const QStringList errors = Script::texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("没有导出：GBK 编码无法保存“") + bad +
                                      QStringLiteral("”中的字符“") + character + "”"),
                 qPrintable(errors[0]));
        // The message also mentions UTF-8.
        QVERIFY(errors[0].contains(QStringLiteral("UTF-8")));
        QCOMPARE(readAll(path), oldFile ? old : QByteArray("<missing>"));
        QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden),
                 oldFile ? QStringList({"gbk.txt"}) : QStringList());
    }

    void gbkWritesWhatItCanHold() {
        UiTestEnv env;
        Settings::setExportCodec("GBK");
        NameGrid g;
        g.load({{"1", "5", QStringLiteral("张三x"), QStringLiteral("一等奖")}});
        const QString path = env.dir() + "gbk.txt";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        QCOMPARE(Script::texts(Kind::Error), QStringList());
        bool ok = false;
        // The ok flag confirms the bytes decode as GBK without loss.
        QCOMPARE(TextCodec::decode(readAll(path), "GBK", &ok),
                 QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t\r\n"
                                "1\t张三x\t一等奖\t\r\n"));
        QVERIFY(ok);
    }

    void encodingComesFromTheSettingOrTheSystem() {
        UiTestEnv env;
        Settings::setExportCodec(QByteArray());
        // With nothing set and no configuration, the export encoding is the system codec.
        QCOMPARE(Settings::exportCodec(), TextCodec::systemCodec());
        env.writeConfig(QStringLiteral("[Main]\nexportencoding=GBK\n"));
        // The configuration key is given here in lower case while another test uses
        // ExportEncoding, and both are read as GBK.
        QCOMPARE(Settings::exportCodec(), QByteArray("GBK"));
        // An explicit setting takes precedence over the configuration.
        Settings::setExportCodec("UTF-8"); // the explicit choice wins
        QCOMPARE(Settings::exportCodec(), QByteArray("UTF-8"));
    }

    void theConfiguredEncodingIsUsed() {
        UiTestEnv env;
        Settings::setExportCodec(QByteArray());
        env.writeConfig(QStringLiteral("[Main]\nExportEncoding=GBK\n"));
        NameGrid g;
        g.load({{"1", "5", QStringLiteral("张"), ""}});
        const QString path = env.dir() + "cfg.txt";
        Script::answerSaveFile(path);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        // The cell must be written as GBK bytes taken from the configuration, not as UTF-8.
        QVERIFY(readAll(path).endsWith("1\t\xD5\xC5\t\t\r\n"));
    }

    void failuresAreReportedNotSwallowed_data() {
        QTest::addColumn<QString>("target"); // relative to the program folder
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("cannot create") << "missing/dir/out.txt" << false << "无法创建文件 ";
        QTest::newRow("a folder in the way") << "adir.txt" << true << "无法创建文件 ";
    }
    // Both targets cannot be opened for writing: one has a missing parent folder and the other is
    // itself a folder.
    void failuresAreReportedNotSwallowed() {
        QFETCH(QString, target);
        QFETCH(bool, exists);
        QFETCH(QString, messageStart);
        UiTestEnv env;
        QDir().mkpath(env.dir() + "adir.txt/inner"); // a folder cannot be replaced by a file
        NameGrid g;
        Script::answerSaveFile(env.dir() + target);
        Script::answerYes(true);
        QString message;
        try {
            exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        } catch (const AppError& e) {
            message = e.message();
        }
        // The message is the prefix, the full path and a full-width colon, followed by a reason
        // that the next check requires to be non-empty.
        QVERIFY2(message.startsWith(messageStart + env.dir() + target + QStringLiteral("：")),
                 qPrintable(message));
        QVERIFY(message.size() > messageStart.size() + env.dir().size() + target.size() + 1);
        // The overwrite question appears only when something already exists at the path.
        QCOMPARE(Script::texts(Kind::Question).size(), exists ? 1 : 0);
        // The folder that stood in the way and its contents still exist afterwards.
        QVERIFY(QFileInfo(env.dir() + "adir.txt/inner").isDir()); // nothing destroyed
    }

    void aFailingWriteLeavesTheOldFileWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "big.txt";
        QTest::newRow("workbook") << "big.xlsx";
    }
    void aFailingWriteLeavesTheOldFileWhole() {
        QFETCH(QString, name);
        UiTestEnv env;
        NameGrid g;
        QList<QStringList> rows;
        // 5000 rows make the output far larger than the 1000-byte limit set below.
        for (int i = 0; i < 5000; ++i)
            rows << QStringList{QString::number(i + 1), QString(), QStringLiteral("name%1").arg(i)};
        g.load(rows);
        const QString path = env.dir() + name;
        const QByteArray old("the old list");
        writeFile(path, old);
        Script::answerSaveFile(path);
        Script::answerYes(true);

        // A file size limit makes the disk "full" after 1000 bytes.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ is ignored so that going over the limit makes the write fail with an error
        // instead of ending the process.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 1000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString message;
        try {
            exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        } catch (const AppError& e) {
            message = e.message();
        }
        // The limit and the handler are restored before any check, because a failing check returns
        // early and would otherwise leave the limit in place for the remaining tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY2(!message.isEmpty(), "the failure is told");
        QCOMPARE(readAll(path), old);
        // Only the original name remains, so no partly written file is left beside it.
        QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
    }

    void replacingAFileLeavesNothingBeside_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "list.txt";
        QTest::newRow("workbook") << "list.xlsx";
    }
    // Replacing an existing file, in either format, must leave only the target name in the folder.
    void replacingAFileLeavesNothingBeside() {
        QFETCH(QString, name);
        UiTestEnv env;
        NameGrid g;
        g.load({{"1", "5", "Ann", ""}});
        const QString path = env.dir() + name;
        writeFile(path, "the old list");
        Script::answerSaveFile(path);
        Script::answerYes(true);
        exportGridToText(g.adapter.get(), QStringLiteral("x"), Settings::exportCodec());
        if (name.endsWith(".txt"))
            QCOMPARE(readAll(path), kHeader + QByteArray("1\tAnn\t\t\r\n"));
        else
            QCOMPARE(ListFileReader::readTable(path).value(1), QStringList({"1", "Ann"}));
        QCOMPARE(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"

/*
 * Tests ExportGridToText, which asks the scripted save dialog for a path and writes the grid's
 * visible columns as tab-separated lines into that file, encoded with the codec ExportCodec
 * reports. Each test builds a NameGrid, scripts the dialog answers the export will ask for, runs
 * the export and compares the file's bytes with an expected buffer. init selects UTF-8 before
 * every test function so the byte expectations hold, and cleanupTestCase clears that choice again.
 * Error cases expect an AppError whose message starts with a fixed phrase, the path and a
 * full-width colon, followed by a reason.
 */
#include "TestSupport.h"

#include "util/AppError.h"
#include "util/Dialogs.h"
#include "util/TextCodec.h"
#include "util/uVirtualTreeHelper.h"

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
    // Declared after view, so it is destroyed first, while the view it was built on still exists.
    std::unique_ptr<TVirtualTreeAdapter> adapter;

    NameGrid() {
        // BeginUpdate and EndUpdate bracket the column setup; the third AddColumn argument marks
        // the column visible, which is why "id" is left out of kHeader.
        adapter = std::make_unique<TVirtualTreeAdapter>(&view, true);
        adapter->BeginUpdate();
        adapter->AddColumn(QStringLiteral("序号"), 70, true);
        adapter->AddColumn(QStringLiteral("id"), 30, false);
        adapter->AddColumn(QStringLiteral("抽奖显示内容(不能重复)"), 300, true);
        adapter->AddColumn(QStringLiteral("中奖奖项"), 150, true);
        adapter->EndUpdate();
        view.show();
    }

    // Each QStringList is one row with cells in column order; a shorter list leaves the trailing
    // cells empty, as the big export below relies on.
    void load(const QList<QStringList>& rows) { FillGrid(adapter.get(), rows); }
};

// Returns "<missing>" when the file cannot be opened, so a missing file fails the comparison with
// a readable value and never matches an empty expectation.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Truncate makes the file hold exactly bytes, whatever was there before.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Expected first line: the three visible captions without the hidden "id", each followed by a tab,
// including the last one, then CR LF.
const QByteArray kHeader = QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t\r\n").toUtf8();

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SetExportCodec("UTF-8"); }
    void cleanupTestCase() { SetExportCodec(QByteArray()); }

    void writesVisibleColumnsWithTabAndCrLfOnEveryLine() {
        TestEnv env;
        NameGrid g;
        g.load({{"1", "17", "Tom", ""},
                {"2", "18", QStringLiteral("张三"), QStringLiteral("一等奖")},
                {"3", "19", "a\tb \"q\"", "x\ny"}});
        const QString path = env.dir() + "out.txt";
        // Queues the path that the next save dialog returns; without it the dialog counts as
        // cancelled.
        Script::AnswerSaveFile(path);
        ExportGridToText(g.adapter.get(), QStringLiteral("全部名单2016-04-06_153012"));

        const QByteArray expected = kHeader + QByteArray("1\tTom\t\t\r\n") +
                                    QStringLiteral("2\t张三\t一等奖\t\r\n").toUtf8() +
                                    QByteArray("3\ta\tb \"q\"\tx\ny\t\r\n"); // no quoting
        QCOMPARE(readAll(path), expected);
        // The save dialog: proposed name, filter; no question, no confirmation.
        QCOMPARE(Script::Log().size(), 1);
        QCOMPARE(Script::Log()[0].kind, Kind::SaveFile);
        QCOMPARE(Script::Log()[0].text, QStringLiteral("全部名单2016-04-06_153012"));
        QCOMPARE(Script::Log()[0].detail, QStringLiteral("txt文件(*.txt)|*.txt"));
    }

    void anEmptyGridGivesTheHeaderOnly() {
        TestEnv env;
        NameGrid g;
        const QString path = env.dir() + "empty.txt";
        Script::AnswerSaveFile(path);
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        QCOMPARE(readAll(path), kHeader);
    }

    void aNameWithoutExtensionGetsTxt() {
        TestEnv env;
        NameGrid g;
        Script::AnswerSaveFile(env.dir() + "bare");
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        // The bare name "bare" comes back as "bare.txt".
        QCOMPARE(readAll(env.dir() + "bare.txt"), kHeader);
    }

    void draggedColumnsAreWrittenInDefinitionOrder() {
        TestEnv env;
        NameGrid g;
        g.load({{"1", "5", "Ann", "P"}});
        QHeaderView* header = g.view.horizontalHeader();
        header->moveSection(header->visualIndex(3), 0); // "中奖奖项" dragged to the front
        // After both moves the visual order is prize, text, number, with id still hidden; the
        // export still writes number, text, prize.
        header->moveSection(header->visualIndex(2), 1);
        QCOMPARE(header->logicalIndex(0), 3);
        const QString path = env.dir() + "moved.txt";
        Script::AnswerSaveFile(path);
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        QCOMPARE(readAll(path), kHeader + QByteArray("1\tAnn\tP\t\r\n"));
    }

    void rowsFollowTheDisplayOrder() {
        TestEnv env;
        NameGrid g;
        g.load({{"1", "5", "b", ""}, {"2", "6", "a", ""}});
        g.adapter->HeaderClick(Qt::LeftButton, 2); // descending
        g.adapter->HeaderClick(Qt::LeftButton, 2); // ascending
        const QString path = env.dir() + "sorted.txt";
        Script::AnswerSaveFile(path);
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        // The rows come out in sorted order, and each keeps its stored "序号" value, so the file
        // reads 2 before 1 with no renumbering.
        QCOMPARE(readAll(path), kHeader + QByteArray("2\ta\t\t\r\n1\tb\t\t\r\n"));
    }

    void cancellingWritesNothing() {
        TestEnv env;
        NameGrid g;
        g.load({{"1", "5", "b", ""}});
        ExportGridToText(g.adapter.get(), QStringLiteral("x")); // no scripted file: Cancel
        QCOMPARE(Script::Texts(Kind::SaveFile), QStringList({"x"}));
        QCOMPARE(Script::Texts(Kind::Question), QStringList());
        // An empty file list shows that cancelling creates no file at all.
        QCOMPARE(QDir(env.dir()).entryList(QDir::Files), QStringList());
    }

    void overwriteQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the old file") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void overwriteQuestion() {
        QFETCH(bool, yes);
        TestEnv env;
        NameGrid g;
        g.load({{"1", "5", "b", ""}});
        const QString path = env.dir() + "old.txt";
        // The old content is longer than the new output, so a write without truncation would leave
        // its tail behind and fail the Yes case.
        const QByteArray old("a much longer old content that must not survive as a tail");
        writeFile(path, old);
        Script::AnswerSaveFile(path);
        Script::AnswerYes(yes);
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        QCOMPARE(Script::Texts(Kind::Question), QStringList({"该文件已经存在，要覆盖吗？"}));
        // Log entry 0 is the save dialog and entry 1 is the overwrite question.
        QCOMPARE(Script::Log()[1].caption, QStringLiteral("确认"));
        QCOMPARE(readAll(path), yes ? kHeader + QByteArray("1\tb\t\t\r\n") : old);
    }

    void gbkRoundTripReplacesWhatGbkCannotHold() {
        TestEnv env;
        SetExportCodec("GBK");
        NameGrid g;
        // One code point outside GBK; the expected bytes show it becomes a single '?', not one per
        // UTF-16 unit.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // not in GBK
        g.load({{"1", "5", QStringLiteral("张三") + emoji + "x", QStringLiteral("一等奖")}});
        const QString path = env.dir() + "gbk.txt";
        Script::AnswerSaveFile(path);
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith("\xD0\xF2\xBA\xC5\t")); // "序号" in GBK
        QVERIFY(bytes.contains("\xD5\xC5\xC8\xFD?x\t")); // "张三", one '?', "x"
        bool ok = false;
        // Decoding with ok set to true shows that the whole file is valid GBK once the replacement
        // is made.
        const QString back = TextCodec::Decode(bytes, "GBK", &ok);
        QVERIFY(ok);
        QCOMPARE(back, QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t\r\n"
                                      "1\t张三?x\t一等奖\t\r\n"));
    }

    void encodingComesFromTheSettingOrTheSystem() {
        TestEnv env;
        // An empty value clears the explicit choice, so the lookup falls back to the configuration
        // and then to the system codec.
        SetExportCodec(QByteArray());
        QCOMPARE(ExportCodec(), TextCodec::SystemCodec());
        env.writeConfig(QStringLiteral("[Main]\nexportencoding=GBK\n"));
        QCOMPARE(ExportCodec(), QByteArray("GBK"));
        SetExportCodec("UTF-8"); // the explicit choice wins
        QCOMPARE(ExportCodec(), QByteArray("UTF-8"));
    }

    void theConfiguredEncodingIsUsed() {
        TestEnv env;
        SetExportCodec(QByteArray());
        // The key is spelled with different letter case than in the test above and is still
        // honoured; only the row's ending is checked.
        env.writeConfig(QStringLiteral("[Main]\nExportEncoding=GBK\n"));
        NameGrid g;
        g.load({{"1", "5", QStringLiteral("张"), ""}});
        const QString path = env.dir() + "cfg.txt";
        Script::AnswerSaveFile(path);
        ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        QVERIFY(readAll(path).endsWith("1\t\xD5\xC5\t\t\r\n"));
    }

    void failuresAreReportedNotSwallowed_data() {
        QTest::addColumn<QString>("target"); // relative to the program folder
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("messageStart");
        // The parent folders do not exist, so no overwrite question comes up and creating the file
        // fails.
        QTest::newRow("cannot create") << "missing/dir/out.txt" << false << "无法创建文件 ";
        // The target is an existing folder, so the question is asked, Yes is scripted, and
        // removing it fails.
        QTest::newRow("cannot delete") << "adir.txt" << true << "无法删除文件 ";
    }
    void failuresAreReportedNotSwallowed() {
        QFETCH(QString, target);
        QFETCH(bool, exists);
        QFETCH(QString, messageStart);
        TestEnv env;
        QDir().mkpath(env.dir() + "adir.txt/inner"); // a folder cannot be replaced by a file
        NameGrid g;
        Script::AnswerSaveFile(env.dir() + target);
        Script::AnswerYes(true);
        QString message;
        try {
            ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        } catch (const AppError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(messageStart + env.dir() + target + QStringLiteral("：")),
                 qPrintable(message));
        // The message must be longer than prefix, path and colon together, so an empty reason
        // fails.
        QVERIFY(message.size() > messageStart.size() + env.dir().size() + target.size() + 1);
        QCOMPARE(Script::Texts(Kind::Question).size(), exists ? 1 : 0);
        QVERIFY(QFileInfo(env.dir() + "adir.txt/inner").isDir()); // nothing destroyed
    }

    void aFailingWriteStopsAndKeepsWhatWasWritten() {
        TestEnv env;
        NameGrid g;
        QList<QStringList> rows;
        for (int i = 0; i < 5000; ++i)
            rows << QStringList{QString::number(i + 1), QString(), QStringLiteral("name%1").arg(i)};
        g.load(rows);
        const QString path = env.dir() + "big.txt";
        Script::AnswerSaveFile(path);

        // A file size limit makes the disk "full" after 1000 bytes.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 1000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString message;
        try {
            ExportGridToText(g.adapter.get(), QStringLiteral("x"));
        } catch (const AppError& e) {
            message = e.message();
        }
        // The limit and the handler are restored before any check, so a failing check cannot leave
        // them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY2(message.startsWith(QStringLiteral("无法写入文件 ") + path + QStringLiteral("：")),
                 qPrintable(message));
        const QByteArray written = readAll(path);
        // Exactly the bytes accepted before the limit stay on disk; the failed export neither
        // removes nor truncates the file.
        QCOMPARE(written.size(), 1000);
        QVERIFY(written.startsWith(kHeader + "1\tname0\t\t\r\n2\tname1\t\t\r\n"));
    }
};

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestExport)
#include "test_export.moc"

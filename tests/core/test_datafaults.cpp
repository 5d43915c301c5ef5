#include "CoreTestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

// The data file damaged, replaced or held in every way a folder on a real
// machine can see: each is told in a clear message, the program goes on,
// and nothing that was stored is changed.
class TestDataFaults : public QObject {
    Q_OBJECT

    enum class Fault {
        Truncated,
        ZeroedPage,
        PlainSqlite,
        OtherKey,
        Folder,
        Unreadable,
        ReadOnlyFolder,
        LockedElsewhere,
    };

    static QString errorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const AppError& e) {
            return e.message();
        }
        return QString();
    }

    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeAll(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // A database file of the same tables made with `key` (none: unencrypted).
    static void makeForeignFile(const QString& path, const QByteArray& key) {
        QFile::remove(path);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        if (!key.isEmpty())
            sqlite3_key(db, key.constData(), int(key.size()));
        QCOMPARE(sqlite3_exec(db,
                              "create table tb_Name(id integer primary key, Title, PicName, "
                              "PrizeID); insert into tb_Name(Title) values('foreign');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }

private Q_SLOTS:
    void eachFaultIsToldAndNothingStoredIsLost_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("told");
        const QString damaged = "”已损坏（完整性检查未通过），程序不会读写它";
        const QString foreign = "”无法读取：它不是用本程序的密钥加密的数据库";
        // What the start says; empty where the file still reads and the
        // write tells it (`onWrite`).
        QTest::addColumn<QString>("onWrite");
        QTest::newRow("truncated") << Fault::Truncated << damaged << damaged;
        QTest::newRow("a page zeroed") << Fault::ZeroedPage << damaged << damaged;
        QTest::newRow("plain SQLite") << Fault::PlainSqlite << foreign << "not a database";
        QTest::newRow("another key") << Fault::OtherKey << foreign << "not a database";
        QTest::newRow("a folder") << Fault::Folder << "”是一个文件夹，不是数据文件"
                                  << "unable to open database file";
        QTest::newRow("unreadable") << Fault::Unreadable << "unable to open database file"
                                    << "unable to open database file";
        QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << ""
                                          << "unable to open database file";
        QTest::newRow("locked elsewhere") << Fault::LockedElsewhere << ""
                                          << "database is locked";
    }
    void eachFaultIsToldAndNothingStoredIsLost() {
        QFETCH(Fault, fault);
        QFETCH(QString, told);
        QFETCH(QString, onWrite);
        TestEnv env;
        QStringList stored;
        for (int i = 0; i < 400; ++i)
            stored << QStringLiteral("参与者 %1 ").arg(i) + QString(40, QChar(u'名'));
        env.addNames(stored);
        env.addPrize("一等奖", 3, 1, 1);
        // As a file from another client, without the indexes of ours: a start
        // that writes to the file would add them.
        for (const char* index : {"ix_tb_Name_LowerTitle", "ix_tb_Name_Title", "ix_tb_Name_PrizeID",
                                  "ix_tb_Name_GroupName"})
            env.exec(QStringLiteral("drop index ") + QLatin1String(index));
        closeDatabaseConnections();
        const QString path = env.dataDir() + "Data.dll";
        const QByteArray original = readAll(path);
        QVERIFY(original.size() > 8 * 4096);
        const QString moved = env.dir() + "kept.dll";
        std::unique_ptr<WriteLockHolder> lock;
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QFile::setPermissions(env.dataDir(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        switch (fault) {
        case Fault::Truncated:
            writeAll(path, original.left(original.size() / 2));
            break;
        case Fault::ZeroedPage: {
            QByteArray bytes = original;
            bytes.replace(4 * 4096, 4096, QByteArray(4096, '\0'));
            writeAll(path, bytes);
            break;
        }
        case Fault::PlainSqlite:
            makeForeignFile(path, QByteArray());
            break;
        case Fault::OtherKey:
            makeForeignFile(path, "some other key");
            break;
        case Fault::Folder:
            QVERIFY(QFile::rename(path, moved));
            QVERIFY(QDir().mkpath(path));
            break;
        case Fault::Unreadable:
            if (geteuid() == 0)
                QSKIP("the superuser reads every file");
            QVERIFY(QFile::setPermissions(path, {}));
            break;
        case Fault::ReadOnlyFolder:
            if (geteuid() == 0)
                QSKIP("the superuser writes in every folder");
            // As a copied folder: no journal file left from earlier writes.
            QFile::remove(path + "-journal");
            QVERIFY(QFile::setPermissions(env.dataDir(), QFile::ReadOwner | QFile::ExeOwner));
            break;
        case Fault::LockedElsewhere:
            lock = std::make_unique<WriteLockHolder>(env, kBusyWaitMs + 1500);
            break;
        }
        const QByteArray faulty = fault == Fault::Folder ? QByteArray() : readAll(path);

        // Start, read the lists, record a win, add an entry: each tells what
        // is wrong and none crashes.
        // A start on a file held elsewhere does not wait to add the indexes
        // (waits that would outlast the lock, and the write below would pass).
        const QString atStart = errorOf([] { ensureDatabase(); });
        if (told.isEmpty())
            QCOMPARE(atStart, QString());
        else
            QVERIFY2(atStart.contains(told), qPrintable(atStart));
        const QString onRead = errorOf([] { testStore().participants(false); });
        if (told.isEmpty())
            QCOMPARE(onRead, QString());
        else
            QVERIFY2(!onRead.isEmpty(), "a read of a faulty file said nothing");
        const QString onAdd = errorOf([] {
            const StatementResult r = testStore().addName(QStringLiteral("新来的"));
            if (!r)
                throw AppError(r.error);
        });
        QVERIFY2(!onAdd.isEmpty() && onAdd.contains(onWrite), qPrintable(onAdd));
        lock.reset();
        closeDatabaseConnections();

        // The faulty file is as it was: nothing was written to it.
        if (fault != Fault::LockedElsewhere && fault != Fault::Folder)
            QCOMPARE(readAll(path), faulty);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(env.dataDir(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (fault == Fault::Folder) {
            QVERIFY(QDir(path).removeRecursively());
            QVERIFY(QFile::rename(moved, path));
        }
        // Every entry stored before is there, and the next start works.
        writeAll(path, original);
        ensureDatabase();
        QStringList after;
        for (const Participant& p : testStore().participants(false))
            after << p.title;
        QCOMPARE(after, stored);
    }
};

QTEST_GUILESS_MAIN(TestDataFaults)
#include "test_datafaults.moc"

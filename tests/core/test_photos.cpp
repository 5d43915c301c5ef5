/*
 * Checks that Store::photoPaths maps each text to the path of its photo file, or to an empty
 * string, and that PhotoFolder::isPlainFileName accepts only a bare file name. The photo test
 * builds its data through TestEnv: names in tb_Name, a photo folder under the data folder holding
 * two empty files, and PicName values set by SQL.
 */
#include "CoreTestSupport.h"

#include "core/names/PhotoFolder.h"
#include "core/store/Store.h"

#include <QDir>
#include <QFile>
#include <QTest>

// What the draw screen asks: the photo file of each winner's text, or none.
class TestPhotos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The result keeps the input's length and order. Bob names a file that does not exist, Cy's
    // name climbs out of the folder to a file that does exist, Dan's is empty, Eve has none set,
    // nobody is not a name, and lowercase ann does not match Ann; each of these gets an empty
    // string.
    void photoPathsOfTexts() {
        TestEnv env;
        env.addNames({"Ann", "Bob", "Cy", "Dan", "O'Neil", "Eve"});
        QDir().mkpath(env.dataDir() + QStringLiteral("人员照片"));
        for (const char* name : {"ann.jpg", "oneil.png"}) {
            QFile f(env.dataDir() + QStringLiteral("人员照片/") + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile outside(env.dataDir() + "secret.png");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        env.exec("update tb_Name set PicName = 'ann.jpg' where Title = 'Ann'");
        env.exec("update tb_Name set PicName = 'missing.jpg' where Title = 'Bob'");
        env.exec("update tb_Name set PicName = '../secret.png' where Title = 'Cy'");
        env.exec("update tb_Name set PicName = '' where Title = 'Dan'");
        // The doubled quote writes one apostrophe inside the SQL literal.
        env.exec("update tb_Name set PicName = 'oneil.png' where Title = 'O''Neil'");
        const QString folder = env.dataDir() + QStringLiteral("人员照片/");
        QCOMPARE(
            testStore().photoPaths({"Ann", "Bob", "Cy", "Dan", "Eve", "O'Neil", "nobody", "ann"}),
            QStringList({folder + "ann.jpg", "", "", "", "", folder + "oneil.png", "", ""}));
        QCOMPARE(testStore().photoPaths({}), QStringList());
        // Many texts at once, read in pieces.
        QStringList many;
        for (int i = 0; i < 1200; ++i)
            many << (i % 2 ? QStringLiteral("Ann") : QStringLiteral("x%1").arg(i));
        const QStringList paths = testStore().photoPaths(many);
        QCOMPARE(paths.size(), 1200);
        // Every odd index is Ann, so 600 of the 1200 paths are Ann's, duplicates included.
        QCOMPARE(paths.count(folder + "ann.jpg"), 600);
    }

    void plainFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << QStringLiteral("张伟.jpg") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("folder part") << "a/b.jpg" << false;
        QTest::newRow("backslash") << "a\\b.jpg" << false;
    }
    void plainFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(PhotoFolder::isPlainFileName(name), plain);
    }
};

QTEST_GUILESS_MAIN(TestPhotos)
#include "test_photos.moc"

/*
 * Checks listFiles and selectComboItem against a QComboBox, using files created in a
 * QTemporaryDir. Each listing test builds a folder and calls listFiles with a path ending in two,
 * one or no separators. It then reads the box back through entries, sorting wherever listing order
 * is not asserted. The selection tests fill a box by hand and select its last item. They then
 * count the currentIndexChanged and activated signals raised while selectComboItem runs.
 */
#include "TestSupport.h"

#include "ui/common/FileLists.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes one byte so each entry is a plain non-empty file; QVERIFY2 names the path in the failure
// message and returns from this helper only.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("x");
}

QStringList entries(const QComboBox& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.itemText(i);
    return out;
}

// Listing order is not asserted when several files exist, so those comparisons sort both sides
// first.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsEveryFileButNoFolder() {
        QTemporaryDir dir;
        touch(dir.filePath("a.jpg"));
        touch(dir.filePath("b"));
        // A dot file is listed like any other file, while the folder sub and the file inside it
        // are not.
        touch(dir.filePath(".hidden"));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        touch(dir.filePath("sub/inside.png"));

        QComboBox list;
        listFiles(dir.path() + "/", &list);
        QCOMPARE(sorted(entries(list)), QStringList({".hidden", "a.jpg", "b"}));
        QCOMPARE(list.currentIndex(), -1);
    }

    void aDoubledSeparatorStillFindsTheFolder() {
        QTemporaryDir dir;
        touch(dir.filePath("a.jpg"));
        QComboBox list;
        listFiles(dir.path() + "//", &list);
        QCOMPARE(entries(list), QStringList({"a.jpg"}));
    }

    void listingTwiceReplacesTheEntriesAndClearsTheSelection() {
        QTemporaryDir dir;
        touch(dir.filePath("a.jpg"));
        touch(dir.filePath("b"));
        QComboBox list;
        // Leftover entries and a selection show that listing replaces the box contents instead of
        // appending to them.
        list.addItems({"old", "older"});
        list.setCurrentIndex(1);

        listFiles(dir.path(), &list);
        list.setCurrentIndex(0);
        listFiles(dir.path(), &list);
        QCOMPARE(sorted(entries(list)), QStringList({"a.jpg", "b"}));
        QCOMPARE(list.currentIndex(), -1);
    }

    void aFolderWithoutFilesEmptiesTheList_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing folder") << false;
        QTest::newRow("empty folder") << true;
    }
    void aFolderWithoutFilesEmptiesTheList() {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString folder = dir.filePath("pictures");
        // Only the empty-folder row creates pictures; in the missing-folder row the path does not
        // exist at all.
        if (exists)
            QVERIFY(QDir().mkpath(folder));
        QComboBox list;
        list.addItems({"left over", "from before"});
        list.setCurrentIndex(0);
        listFiles(folder, &list);
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.currentIndex(), -1);
    }

    void selectComboItem_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("selected");
        // Entries: a.jpg, b, a.jpg, c.png; c.png (3) is selected beforehand.
        QTest::newRow("exact text") << "b" << 1;
        // Duplicates resolve to the first match, index 0 rather than 2.
        QTest::newRow("first of two equal entries") << "a.jpg" << 0;
        // Matching is exact, case-sensitive and untrimmed; each failing value leaves the earlier
        // selection at 3.
        QTest::newRow("other letter case") << "A.JPG" << 3;
        QTest::newRow("empty value") << "" << 3;
        QTest::newRow("no trimming") << " b" << 3;
        QTest::newRow("no partial match") << "a" << 3;
    }
    void selectComboItem() {
        QFETCH(QString, value);
        QFETCH(int, selected);
        QComboBox list;
        list.addItems({"a.jpg", "b", "a.jpg", "c.png"});
        list.setCurrentIndex(3);
        // The spies start after setCurrentIndex(3), so they count only what selectComboItem
        // raises; the call below needs the :: qualifier because this slot has the same name.
        QSignalSpy changed(&list, &QComboBox::currentIndexChanged);
        QSignalSpy activated(&list, &QComboBox::activated);

        ::selectComboItem(&list, value);
        QCOMPARE(list.currentIndex(), selected);
        QCOMPARE(changed.count(), 0); // selecting from code notifies nobody
        QCOMPARE(activated.count(), 0);
    }
};

QTEST_MAIN(TestFiles)
#include "test_files.moc"

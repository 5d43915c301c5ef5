/*
 * Checks how DisplayMask hides parts of participant texts: mobile and identity-card numbers have
 * their middle digits starred, and personal names keep only their outer characters. Each table row
 * is run through the specific function (maskNumbers or maskName) and through apply with the
 * matching switch, so the two must agree. apply's pair switches numbers first and names second, as
 * {true, false} and {false, true} show.
 */
#include "core/draw/DisplayMask.h"

#include <QTest>

// What the audience sees of participant texts when masking is on.
class TestDisplayMask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* name, const char* text, const char* shown) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(shown);
        };
        // An 11-digit mobile keeps its first three and last four digits and stars the four
        // between: 138 + **** + 1234.
        row("mobile", "13812341234", "138****1234");
        row("mobile after a name", "张三 13812341234", "张三 138****1234");
        row("mobile glued to a name", "电话13912345678", "电话139****5678");
        row("two mobiles", "13812341234/15900001111", "138****1234/159****1111");
        // A leading 12 is not taken as a mobile, and a 12-digit run is too long to be one, so both
        // rows stay whole.
        row("11 digits not a mobile", "12812341234", "12812341234");
        row("12 digits", "138123412345", "138123412345");
        // An 18-character identity card keeps eight leading and four trailing characters and stars
        // the six between; a final X or x counts as the last digit.
        row("identity card", "110105194912310021", "11010519******0021");
        row("identity card ending in X", "11010519491231002X", "11010519******002X");
        row("identity card ending in x", "11010519491231002x", "11010519******002x");
        row("identity card in a text", "李四110105194912310021号", "李四11010519******0021号");
        // Runs one digit too long, or of the old 15-digit form, are left as they stand.
        row("19 digits", "1101051949123100211", "1101051949123100211");
        row("old 15-digit card", "110105491231002", "110105491231002");
        row("employee number", "A0001234", "A0001234");
        row("name only", "王小明", "王小明");
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayMask::maskNumbers(text), shown);
        // The same rows through apply with only the number switch on must give the same text.
        QCOMPARE(DisplayMask::apply(text, {true, false}), shown);
        QCOMPARE(DisplayMask::apply(text, {false, false}), text); // masking off
    }

    void names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* name, const char* text, const char* shown) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(shown);
        };
        // Two characters become first plus one star; longer names keep the first and last
        // character and star each one between, so four characters get two stars.
        row("two characters", "张三", "张*");
        row("three characters", "张小三", "张*三");
        row("four characters", "欧阳娜娜", "欧**娜");
        // A department in brackets or trailing digits is kept after the masked name.
        row("with a department", "王小明（财务部）", "王*明（财务部）");
        row("with a number", "王小明12", "王*明12");
        row("one character", "张", "张");
        // These rows fix the texts that apply must not treat as names at all.
        row("a place, not a name", "北京市朝阳区", "北京市朝阳区");
        row("latin name", "Ana María", "Ana María");
        row("number first", "0012 张三", "0012 张三");
        row("empty", "", "");
    }
    void names() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayMask::maskName(text), shown);
        // Only the name switch on, so any number in these texts stays visible.
        QCOMPARE(DisplayMask::apply(text, {false, true}), shown);
    }

    void bothTogether() {
        // Both switches on: the name part and the mobile are each masked within one string.
        QCOMPARE(DisplayMask::apply(QStringLiteral("张小三13812341234"), {true, true}),
                 QStringLiteral("张*三138****1234"));
        // The text given is never changed.
        const QString text = QStringLiteral("13812341234");
        // The result is dropped here; only the argument's value after the call is checked.
        DisplayMask::apply(text, {true, true});
        QCOMPARE(text, QStringLiteral("13812341234"));
    }
};

QTEST_GUILESS_MAIN(TestDisplayMask)
#include "test_displaymask.moc"

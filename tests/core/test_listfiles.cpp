// Reading participant lists from text, CSV, TSV and Excel files, and writing
// lists as Excel workbooks.
#include "core/support/AppError.h"
#include "core/support/ListFileReader.h"
#include "core/support/TabListWriter.h"
#include "core/support/TextCodec.h"
#include "core/support/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using ListFileReader::Table;

namespace {

// One member of a zip archive built by writeZip: its path inside the archive and its content.
struct Entry {
    QString name;
    QByteArray data;
    bool stored = false; // kept uncompressed, so its bytes can be found in the file
};

// Writes the entries in order, deflated unless stored. Once a step fails, ok stays false and the
// && chain skips every later call, but the archive is still closed. The result is true only when
// every entry and the close succeeded.
bool writeZip(const QString& path, const QList<Entry>& entries) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Entry& e : entries) {
        // All fields are zero-initialised, so every entry gets the same empty metadata.
        zip_fileinfo info{};
        ok = ok &&
             zipOpenNewFileInZip64(zip, e.name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, e.stored ? 0 : Z_DEFLATED,
                                   e.stored ? 0 : Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, e.data.constData(), unsigned(e.data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened gives an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message of the AppError that `fn` throws; empty when it throws none.
template <typename Fn> QString errorOf(Fn&& fn) {
    // Only AppError is caught; any other exception leaves the test.
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return QString();
}

// Writes each UTF-16 code unit as two bytes, high byte first for big-endian. No byte-order mark is
// added, so callers prefix one when a row needs it.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray out;
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1}
                         : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

// Writes each code point as four bytes, lowest first, with no mark.
QByteArray utf32le(const QString& text) {
    QByteArray out;
    for (char32_t u : text.toUcs4())
        for (int shift = 0; shift < 32; shift += 8)
            out += char((u >> shift) & 0xFF);
    return out;
}

// The workbook's first sheet, "名单", has sheetId 2 and points at rId3. The reader must follow that
// relationship rather than take sheetId 1 or sheet1.xml.
const QByteArray kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="名单" sheetId="2" r:id="rId3"/><sheet name="其他" sheetId="1" r:id="rId1"/></sheets>
</workbook>)";

const QByteArray kRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/list.xml"/>
</Relationships>)";

// Rich text in "张三" with a phonetic hint that is not part of the text; an
// escaped carriage return in the last one.
const QByteArray kStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">
<si><t>姓名</t></si>
<si><t>007</t></si>
<si><r><rPr><b/></rPr><t>张</t></r><r><t xml:space="preserve">三</t></r><rPh sb="0" eb="1"><t>ZHANG</t></rPh></si>
<si><t>Tom &amp; &quot;Jerry&quot;</t></si>
<si><t>甲_x000D_乙</t></si>
</sst>)";

// Each row tests a way a cell gives its text, traced into kSheetTable. A2 uses shared string 2,
// whose runs join and whose hint is dropped, and B2 gives "007" with its zeros. C3 is a boolean
// read as "1", and row 4 is absent and becomes an empty row. A5 is a formula whose cached value is
// read, C5 keeps "1.5E+20" as written, and D5 is styled but has no value. Row 6 has no r
// attributes, so its cells fill A and B in order.
const QByteArray kSheetBody = R"(
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>编号</t></is></c></row>
<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>1</v></c></row>
<row r="3"><c r="B3"><v>42</v></c><c r="C3" t="b"><v>1</v></c></row>
<row r="5"><c r="A5" t="str"><f>CONCAT("李","四")</f><v>李四</v></c><c r="C5"><v>1.5E+20</v></c><c r="D5" s="1"/></row>
<row r="6"><c t="inlineStr"><is><t>x</t></is></c><c><v>3</v></c></row>
<row r="7"><c r="A7" t="s"><v>3</v></c><c r="B7" t="s"><v>4</v></c></row>
)";

// Wraps the rows in a minimal worksheet with the main namespace and sheetData.
QByteArray sheet(const QByteArray& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// The third row starts with the empty A3. The fourth stands for the missing row 4. The last row
// decodes the entities and the escaped carriage return of shared strings 3 and 4.
const Table kSheetTable = {
    {"姓名", "编号"},
    {"张三", "007"},
    {"", "42", "1"},
    {},
    {"李四", "", "1.5E+20"},
    {"x", "3"},
    {"Tom & \"Jerry\"", "甲\r乙"},
};

// Rows compared without the empty cells at their ends, which a reader may or
// may not produce.
Table trimmed(Table table) {
    // Strips the empty fields from the end of each row, so a row of only empty fields becomes an
    // empty list like the {} entry of kSheetTable.
    for (QStringList& row : table)
        while (!row.isEmpty() && row.constLast().isEmpty())
            row.removeLast();
    return table;
}

} // namespace

// Each test writes its input into a QTemporaryDir that is removed with the test. It then compares
// either ListFileReader's table or the AppError message it throws.
class TestListFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The same three-line CSV in each encoding the reader detects: UTF-8 with or without its mark,
    // UTF-16 in either byte order and UTF-32 LE, each after its mark, and unmarked GB18030.
    void textEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("姓名,部门\r\n张三,财务部\r\n刘䶮,\"007\"\r\n");
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + text.toUtf8();
        QTest::newRow("UTF-16 LE with mark") << "\xFF\xFE" + utf16(text, false);
        QTest::newRow("UTF-16 BE with mark") << "\xFE\xFF" + utf16(text, true);
        QTest::newRow("UTF-32 LE with mark") << QByteArray("\xFF\xFE\0\0", 4) + utf32le(text);
        // What a Chinese spreadsheet program saves: the legacy code page, no
        // mark ("䶮" needs GB18030's four-byte form, beyond GBK).
        QTest::newRow("GB18030") << TextCodec::encode(text, "GB18030");
    }
    // In every row the quoted "007" loses its quotes and keeps its leading zeros, and no mark ends
    // up in the first field.
    void textEncodings() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("名单.csv");
        QVERIFY(writeFile(path, bytes));
        const Table expected = {{"姓名", "部门"}, {"张三", "财务部"}, {"刘䶮", "007"}};
        QCOMPARE(ListFileReader::readTable(path), expected);
    }

    // Unmarked bytes that are not valid UTF-8 decode back to the same text that was encoded as
    // GBK.
    void gb18030IsAlsoReadAsGbk() {
        // GBK is GB18030's two-byte part, so GBK files need no codec of their own.
        const QByteArray gbk = TextCodec::encode(QStringLiteral("李四（人事部）"), "GBK");
        QCOMPARE(ListFileReader::decodeText(gbk, "a.txt"), QStringLiteral("李四（人事部）"));
    }

    // Each row pairs bad bytes with the exact message readTable throws, with the file name filled
    // in. The binary row steps through byte values by 7, so it includes zero bytes, the first
    // among them. A single NUL inside otherwise valid UTF-8 already makes a file binary, as does
    // unmarked UTF-16, whose ASCII letters come with zero bytes. A mark that the content then
    // breaks gets a message naming the marked encoding: three bytes after a two-byte UTF-16 mark
    // leave half a code unit.
    void unreadableTextIsRefusedWithAReason_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QByteArray binary;
        for (int i = 0; i < 512; ++i)
            binary += char(i * 7 % 256);
        const QString notText =
            QStringLiteral("文件“%1”不是文本文件（含有二进制内容），无法作为名单读取。");
        QTest::newRow("binary") << "photo.csv" << binary << notText.arg("photo.csv");
        QTest::newRow("NUL in valid UTF-8")
            << "a.txt" << QByteArray("abc\0def", 7) << notText.arg("a.txt");
        QTest::newRow("UTF-16 without mark")
            << "b.txt" << utf16(QStringLiteral("Tom\r\n"), false) << notText.arg("b.txt");
        // A correctly marked UTF-16 file is still refused when it holds a U+0000 character.
        QTest::newRow("NUL character in UTF-16")
            << "c.txt"
            << "\xFF\xFE" + utf16(QStringLiteral("a\0b"), false) << notText.arg("c.txt");
        // Bytes that fail as UTF-8 and as GB18030 get the message naming both.
        QTest::newRow("neither UTF-8 nor GB18030")
            << "d.txt" << QByteArray("abc\x81\x20\xFF")
            << QStringLiteral("无法识别文件“d.txt”的文字编码（不是 UTF-8，也不是 "
                              "GB18030/GBK），或它不是文本文件，无法读取。");
        QTest::newRow("broken UTF-8 after its mark")
            << "e.txt" << QByteArray("\xEF\xBB\xBF\xD5\xC5")
            << QStringLiteral("文件“e.txt”的内容与其标明的编码（UTF-8）不符，无法读取。");
        QTest::newRow("odd UTF-16 length")
            << "f.txt" << QByteArray("\xFF\xFE\x41\x00\x42")
            << QStringLiteral("文件“f.txt”的内容与其标明的编码（UTF-16）不符，无法读取。");
    }
    // errorOf gives an empty text when readTable does not throw, which would fail the comparison.
    void unreadableTextIsRefusedWithAReason() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(path); }), message);
    }

    // Quoting follows the usual CSV rules, with some lenient cases. A quote inside an unquoted
    // field is kept as text, text after a closing quote is appended to the field, and an unclosed
    // quote takes the rest of the input as one field, separators and line breaks included. Outside
    // quotes, CR, LF and CRLF each end a row. A blank line is a row with one empty field, and
    // empty input gives no rows.
    void delimitedFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<Table>("expected");
        const QChar comma(u','), tab(u'\t');
        QTest::newRow("separator in quotes") << "\"李四,二部\",x\n"
                                             << comma << Table{{"李四,二部", "x"}};
        QTest::newRow("doubled quotes")
            << "\"他说\"\"好\"\"\",y" << comma << Table{{"他说\"好\"", "y"}};
        QTest::newRow("line breaks in quotes") << "\"a\r\nb\",c\r\n\"d\ne\",f\r\n"
                                               << comma << Table{{"a\r\nb", "c"}, {"d\ne", "f"}};
        QTest::newRow("CR line ends") << "a,1\rb,2\r" << comma << Table{{"a", "1"}, {"b", "2"}};
        QTest::newRow("LF without a final break")
            << "a,1\nb,2" << comma << Table{{"a", "1"}, {"b", "2"}};
        QTest::newRow("blank line kept") << "a\n\nb\n" << comma << Table{{"a"}, {""}, {"b"}};
        QTest::newRow("empty fields") << ",x,\n,," << comma << Table{{"", "x", ""}, {"", "", ""}};
        QTest::newRow("quote inside a plain field") << "ab\"c,d" << comma << Table{{"ab\"c", "d"}};
        QTest::newRow("text after a closing quote") << "\"ab\"c,d" << comma << Table{{"abc", "d"}};
        QTest::newRow("unclosed quote runs to the end")
            << "\"abc\nd,e" << comma << Table{{"abc\nd,e"}};
        QTest::newRow("tab separated") << "a\tb,c\n\"x\ty\"\tz\n"
                                       << tab << Table{{"a", "b,c"}, {"x\ty", "z"}};
        QTest::newRow("nothing") << "" << comma << Table{};
    }
    void delimitedFields() {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(Table, expected);
        QCOMPARE(ListFileReader::parseDelimited(text, separator), expected);
    }

    // Plain text is one field per line: quotes and commas stay, a final break adds no row, and a
    // lone CRLF is one empty row.
    void textLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Table>("expected");
        QTest::newRow("mixed line ends") << "a\r\nb\rc\nd" << Table{{"a"}, {"b"}, {"c"}, {"d"}};
        QTest::newRow("final break") << "a\n" << Table{{"a"}};
        QTest::newRow("only a break") << "\r\n" << Table{{""}};
        QTest::newRow("commas and quotes stay") << "\"a\",b\n" << Table{{"\"a\",b"}};
    }
    void textLines() {
        QFETCH(QString, text);
        QFETCH(Table, expected);
        QCOMPARE(ListFileReader::splitLines(text), expected);
    }

    // The same bytes are read three ways. The .txt file keeps each line whole, and the .csv file
    // splits on commas and drops the quotes, with the ending matched without case. The .tsv file
    // splits on tabs. A missing file, and an .xls file whatever its content, are refused with
    // their own messages.
    void theFileEndingChoosesTheReader() {
        QTemporaryDir dir;
        const QByteArray bytes = "a,b\t\"c\"\r\n";
        for (const char* name : {"l.txt", "l.csv", "l.tsv", "l.CSV"})
            QVERIFY(writeFile(dir.filePath(name), bytes));
        QCOMPARE(ListFileReader::readTable(dir.filePath("l.txt")), Table{{"a,b\t\"c\""}});
        QCOMPARE(ListFileReader::readTable(dir.filePath("l.csv")), Table({{"a", "b\t\"c\""}}));
        QCOMPARE(ListFileReader::readTable(dir.filePath("l.CSV")), Table({{"a", "b\t\"c\""}}));
        QCOMPARE(ListFileReader::readTable(dir.filePath("l.tsv")), Table({{"a,b", "c"}}));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(dir.filePath("none.csv")); }),
                 QStringLiteral("无法打开文件“none.csv”，请检查文件是否存在以及是否有读取权限。"));
        QVERIFY(writeFile(dir.filePath("old.xls"), bytes));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(dir.filePath("old.xls")); }),
                 QStringLiteral("不支持旧版 Excel（.xls）文件“old.xls”，请在 Excel 中另存为 "
                                ".xlsx 或 .csv 后再读取。"));
    }

    // Getting kSheetTable rather than "wrong sheet" shows that the reader follows workbook.xml and
    // its relationships, and that it takes the shared strings from strings.xml through rId2.
    void xlsxFirstSheetThroughTheWorkbook() {
        QTemporaryDir dir;
        const QString path = dir.filePath("名单.xlsx");
        // sheet1.xml is the workbook's second sheet: the list is in list.xml.
        QVERIFY(writeZip(
            path,
            {{"xl/workbook.xml", kWorkbook},
             {"xl/_rels/workbook.xml.rels", kRels},
             {"xl/strings.xml", kStrings},
             {"xl/worksheets/sheet1.xml",
              sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row>)")},
             {"xl/worksheets/list.xml", sheet(kSheetBody)}}));
        QCOMPARE(trimmed(ListFileReader::readTable(path)), kSheetTable);
    }

    // With no workbook.xml and no relationships, the reader falls back to sharedStrings.xml and
    // sheet1.xml and produces the same table.
    void xlsxWithoutRelationshipsFallsBackToSheet1() {
        QTemporaryDir dir;
        const QString path = dir.filePath("plain.xlsx");
        QVERIFY(writeZip(path, {{"xl/sharedStrings.xml", kStrings},
                                {"xl/worksheets/sheet1.xml", sheet(kSheetBody)}}));
        QCOMPARE(trimmed(ListFileReader::readTable(path)), kSheetTable);
    }

    // The forms XML allows that writers other than the usual ones use.
    void xlsxSheetXmlInItsOtherForms() {
        QTemporaryDir dir;
        const QString path = dir.filePath("forms.xlsx");
        // The body uses an "x:" prefix on every element, single-quoted attributes, an attribute
        // holding ">", a comment, a processing instruction, CDATA, character references and
        // predefined entities. In the expected text the CDATA is taken literally, CRLF and a lone
        // CR become LF as in any XML text, the empty B2 keeps its place, and C2 gives its cached
        // value "2" rather than its formula.
        const QByteArray body =
            "<?xml version='1.0' encoding='UTF-8'?>\r\n<!-- written elsewhere -->"
            "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<x:sheetData><x:row r='1'><x:c r='A1' t='inlineStr' x:note='a>b'><x:is><x:t>"
            "<![CDATA[<李&四>]]></x:t></x:is></x:c><x:c r=\"B1\" t=\"str\"><x:v>&#x5F20;&#19977;"
            "&lt;&amp;&gt;&apos;</x:v></x:c></x:row>\n<?pi x?><x:row r=\"2\"><x:c r=\"A2\" "
            "t=\"inlineStr\"><x:is><x:t>a\r\nb\rc</x:t></x:is></x:c><x:c r=\"B2\"/>"
            "<x:c r=\"C2\"><x:f>1+1</x:f><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>";
        QVERIFY(writeZip(path, {{"xl/worksheets/sheet1.xml", body}}));
        QCOMPARE(trimmed(ListFileReader::readTable(path)),
                 Table({{"<李&四>", "张三<&>'"}, {"a\nb\nc", "", "2"}}));

        // A document type could define entities that expand without end.
        QVERIFY(writeZip(path, {{"xl/worksheets/sheet1.xml",
                                 "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + sheet(kSheetBody)}}));
        // Any document type declaration, here one with a small entity, is refused with the
        // damaged-file message rather than expanded.
        QCOMPARE(errorOf([&] { ListFileReader::readTable(path); }),
                 QStringLiteral("Excel 文件“forms.xlsx”已损坏或不完整，无法读取。"));
        // A tag left open at the end.
        QVERIFY(writeZip(path, {{"xl/worksheets/sheet1.xml",
                                 sheet(kSheetBody).chopped(20) + "<row r=\"9\"><c r=\"A9"}}));
        // Cutting the last 20 characters breaks the closing tags, and the appended row ends inside
        // an attribute value.
        QCOMPARE(errorOf([&] { ListFileReader::readTable(path); }),
                 QStringLiteral("Excel 文件“forms.xlsx”已损坏或不完整，无法读取。"));
    }

    // A shared string in each of the shapes writers give it, as the cell
    // that shows it reads.
    void sharedStringShapes_data() {
        // Each item sits between 前 and 后 as index 1, read by B1 and again by D1, so a misparsed
        // shape shows up as wrong text or as a shift of the neighbours. Phonetic hints and
        // phoneticPr drop out, and text and runs join. _x005F_ escapes the underscore, so
        // "_x005F_x000D_" reads as the literal "_x000D_", while _x000A_ becomes a line break. CRLF
        // inside the text becomes LF, and preserved spaces stay.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("<si><t>参选人1</t></si>") << "参选人1";
        QTest::newRow("phonetic hint after the text")
            << QByteArray("<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh>"
                          "<phoneticPr fontId=\"1\"/></si>")
            << "東京";
        QTest::newRow("text, then a run") << QByteArray("<si><t>a</t><r><t>b</t></r></si>") << "ab";
        QTest::newRow("escaped underscore")
            << QByteArray("<si><t>a_x005F_x000D_b</t></si>") << "a_x000D_b";
        QTest::newRow("escape, then a hint")
            << QByteArray("<si><t>甲_x000A_乙</t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>")
            << "甲\n乙";
        QTest::newRow("entity") << QByteArray("<si><t>A&amp;B</t></si>") << "A&B";
        QTest::newRow("line end") << QByteArray("<si><t>a\r\nb</t></si>") << "a\nb";
        QTest::newRow("spaces kept")
            << QByteArray("<si><t xml:space=\"preserve\"> 王 </t></si>") << " 王 ";
        QTest::newRow("empty") << QByteArray("<si><t/></si>") << "";
        // As any UTF-8 text is decoded: a byte-order mark only at its start
        // is dropped.
        QTest::newRow("mark at the start") << QByteArray("<si><t>\xEF\xBB\xBF王</t></si>") << "王";
        // A mark after the first character is kept, and malformed bytes decode exactly as
        // QString::fromUtf8 decodes them.
        QTest::newRow("mark inside")
            << QByteArray("<si><t>a\xEF\xBB\xBF</t></si>") << QString::fromUtf8("a\xEF\xBB\xBF");
        QTest::newRow("malformed UTF-8")
            << QByteArray("<si><t>a\xE4\xB8z</t></si>") << QString::fromUtf8("a\xE4\xB8z");
    }
    // Both sides are trimmed, since the empty item leaves an empty D1 at the end of expected.
    void sharedStringShapes() {
        QFETCH(QByteArray, item);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath("shapes.xlsx");
        // The item between two others, each shown by a cell of its own.
        const QByteArray strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>前</t></si>" +
            item + "<si><t>后</t></si></sst>";
        QVERIFY(writeZip(path, {{"xl/sharedStrings.xml", strings},
                                {"xl/worksheets/sheet1.xml",
                                 sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c>)"
                                       R"(<c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
                                       R"(<c r="D1" t="s"><v>1</v></c></row>)")}}));
        QCOMPARE(trimmed(ListFileReader::readTable(path)), trimmed({{"前", text, "后", text}}));
    }

    // The good workbook stores its sheet uncompressed, so its cell text appears in the file bytes
    // and can be changed in place.
    void damagedXlsxIsRefusedWithAReason() {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.xlsx");
        QVERIFY(writeZip(good, {{"xl/sharedStrings.xml", kStrings},
                                {"xl/worksheets/sheet1.xml", sheet(kSheetBody), true}}));
        const QByteArray bytes = readFile(good);

        const QString truncated = dir.filePath("cut.xlsx");
        // Two thirds of the file lose the zip central directory at its end, so the file is not
        // recognised as a workbook at all.
        QVERIFY(writeFile(truncated, bytes.left(bytes.size() * 2 / 3)));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(truncated); }),
                 QStringLiteral("文件“cut.xlsx”不是有效的 Excel 工作簿（.xlsx），或已损坏。"));

        // One changed byte in the stored sheet: still well-formed XML, so only
        // the entry's checksum can tell.
        QByteArray changed = bytes;
        const qsizetype at = changed.indexOf("1.5E+20");
        QVERIFY(at > 0);
        changed[at] = '7';
        const QString damaged = dir.filePath("bad.xlsx");
        QVERIFY(writeFile(damaged, changed));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(damaged); }),
                 QStringLiteral("Excel 文件“bad.xlsx”已损坏或不完整，无法读取。"));

        // Shared string 99 is past the end of a list of five items.
        const QString badIndex = dir.filePath("index.xlsx");
        QVERIFY(writeZip(badIndex, {{"xl/sharedStrings.xml", kStrings},
                                    {"xl/worksheets/sheet1.xml",
                                     sheet(R"(<row r="1"><c r="A1" t="s"><v>99</v></c></row>)")}}));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(badIndex); }),
                 QStringLiteral("Excel 文件“index.xlsx”已损坏或不完整，无法读取。"));

        // An archive with no worksheet in it at all.
        const QString noSheet = dir.filePath("empty.xlsx");
        QVERIFY(writeZip(noSheet, {{"docProps/app.xml", "<x/>"}}));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(noSheet); }),
                 QStringLiteral("Excel 文件“empty.xlsx”已损坏或不完整，无法读取。"));

        // A header that is not a zip archive, padded to 512 bytes, gets the message for the older
        // binary format or an encrypted workbook instead of the damaged-file one.
        const QString oldFormat = dir.filePath("renamed.xlsx");
        QVERIFY(writeFile(oldFormat,
                          QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(504, '\0')));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(oldFormat); }),
                 QStringLiteral("文件“renamed.xlsx”是旧版 Excel（.xls）格式或已加密，请在 "
                                "Excel 中另存为 .xlsx 或 .csv 后再读取。"));
    }

    // Shared strings of 1 MB packed that would unpack to far more: refused by
    // what they unpack to, before the memory fills.
    void aWorkbookUnpackingBeyondTheLimitIsRefused() {
        // Each item is 1016 bytes of repeated text, added until the strings pass 205 MB, which
        // deflate packs to under 2 MB. reserve keeps the growth from reallocating along the way.
        // clear and squeeze free the buffer before the read, so the test's own copy does not add
        // to the reader's memory. The refusal must come from the unpacked size passing 200 MB.
        QTemporaryDir dir;
        QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                             "main\">";
        const QByteArray item = "<si><t>" + QByteArray(1000, 'x') + "</t></si>";
        strings.reserve(210 * 1024 * 1024);
        while (strings.size() < 205 * 1024 * 1024)
            strings += item;
        strings += "</sst>";
        const QString path = dir.filePath("bomb.xlsx");
        QVERIFY(writeZip(path, {{"xl/sharedStrings.xml", strings},
                                {"xl/worksheets/sheet1.xml", sheet(kSheetBody)}}));
        strings.clear();
        strings.squeeze();
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
        QCOMPARE(errorOf([&] { ListFileReader::readTable(path); }),
                 QStringLiteral("Excel 文件“bomb.xlsx”解压后超过 200 MB，超出本程序读取名单的"
                                "限度，未读取。请删去不需要的工作表、列和格式，或另存为 .csv "
                                "后再读取。"));
    }

    // A value far right in every row (column XFD) is left out and counted;
    // the rows stay as narrow as their kept cells.
    void cellsFarRightAreCountedNotKept() {
        // Rows 1 to 20000 each hold a name in A and a 1 in XFD, column index 16383. Row 20001
        // holds 7 in BL, index 63, and 8 in BM, index 64. The XFD values and the 8 are dropped,
        // 20001 cells in all, while the 7 is kept. So the widest row is kKeptColumns wide, 64
        // columns, and rows 1 to 20000 stay a single cell wide.
        QTemporaryDir dir;
        QByteArray rows;
        for (int r = 1; r <= 20000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                    "\" t=\"inlineStr\"><is><t>n" + QByteArray::number(r) +
                    "</t></is></c><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        rows += "<row r=\"20001\"><c r=\"BL20001\"><v>7</v></c><c r=\"BM20001\"><v>8</v></c>"
                "</row>";
        const QString path = dir.filePath("wide.xlsx");
        QVERIFY(writeZip(path, {{"xl/worksheets/sheet1.xml", sheet(rows)}}));
        ListFileReader::ReadReport report;
        const Table table = ListFileReader::readTable(path, {}, &report);
        QCOMPARE(report.droppedCells, 20001);
        QCOMPARE(table.size(), 20001);
        QCOMPARE(ListFileReader::columnCount(table), ListFileReader::kKeptColumns);
        for (int r = 0; r < 20000; ++r)
            QCOMPARE(table[r], QStringList{QStringLiteral("n%1").arg(r + 1)});
        QCOMPARE(table.last().last(), QStringLiteral("7"));
    }

    // Row 1048577 is one past the last allowed row. It is given once as the row's r and once only
    // in a cell reference.
    void rowsBeyondTheSheetLimitAreRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("row number")
            << QByteArray(R"(<row r="1048577"><c t="inlineStr"><is><t>x</t></is></c></row>)");
        QTest::newRow("cell reference")
            << QByteArray(R"(<row><c r="A1048577" t="inlineStr"><is><t>x</t></is></c></row>)");
    }
    void rowsBeyondTheSheetLimitAreRefused() {
        QFETCH(QByteArray, body);
        QTemporaryDir dir;
        const QString path = dir.filePath("long.xlsx");
        QVERIFY(writeZip(path, {{"xl/worksheets/sheet1.xml", sheet(body)}}));
        QCOMPARE(errorOf([&] { ListFileReader::readTable(path); }),
                 QStringLiteral("Excel 文件“long.xlsx”的行数超过 1048576 行，超出本程序读取名单"
                                "的限度，未读取。"));
        // The last row of the sheet is read.
        QVERIFY(
            writeZip(path, {{"xl/worksheets/sheet1.xml",
                             sheet(R"(<row r="1048576"><c r="B1048576"><v>5</v></c></row>)")}}));
        // Row 1048576 is accepted, and the 1048575 rows before it come back as rows of their own,
        // so the table has exactly 1048576 rows. B1048576 puts 5 in the second field.
        const Table table = ListFileReader::readTable(path);
        QCOMPARE(table.size(), 1048576);
        QCOMPARE(table.last(), QStringList({"", "5"}));
    }

    // A tab or line break inside a field never shifts a column, and every
    // row has as many fields as the header.
    void tabListsKeepTheirColumns_data() {
        // kind is the save dialog's file kind and codec the fallback encoding. A kind that names
        // an encoding wins over codec, as the GBK codec under the UTF-8-with-mark kind, and the
        // reverse, show. Every line ends with a tab before CRLF, and the header sets the three
        // fields of every row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("expected");
        const QString body = QStringLiteral("名字\t部门\t券数\t\r\n张伟 市场部\t市场部\t2\t\r\n"
                                            "甲  乙\t\t\t\r\n");
        QTest::newRow("the usual text file") << "txt文件" << QByteArray("UTF-8") << body.toUtf8();
        QTest::newRow("UTF-8 with a mark")
            << TabListFormat::utf8BomName() + "(*.txt)" << QByteArray("GBK")
            << QByteArray("\xEF\xBB\xBF") + body.toUtf8();
        QTest::newRow("GBK") << TabListFormat::gbkName() << QByteArray("UTF-8")
                             << TextCodec::encode(body, "GBK");
    }
    void tabListsKeepTheirColumns() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("l.txt");
        // The first row has a tab inside a field and a fourth field past the header; the second
        // has a CRLF and too few fields. In the output the tab becomes a space, the extra field is
        // dropped, CR and LF each become a space, and the short row is padded with empty fields.
        const QList<QStringList> rows = {{"张伟\t市场部", "市场部", "2", "extra"}, {"甲\r\n乙"}};
        writeTabList(
            path, {"名字", "部门", "券数"}, int(rows.size()), [&](int r) { return rows[r]; }, codec,
            TabListFormat::encodingOfKind(kind));
        QCOMPARE(readFile(path), expected);
    }

    // The two extra text kinds are appended after the caller's filter, each as a
    // "label(*.txt)|*.txt" pair. A kind that names no text encoding falls back to the codec.
    // tabListField turns a tab into one space, and CR and LF into one space each.
    void theSaveDialogOffersTheExtraTextKindsAfterTheUsualOnes() {
        QCOMPARE(
            TabListFormat::withExtraTextKinds("txt文件(*.txt)|*.txt|Excel 工作簿(*.xlsx)|*.xlsx"),
            QStringLiteral("txt文件(*.txt)|*.txt|Excel 工作簿(*.xlsx)|*.xlsx|"
                           "文本文件 UTF-8（带 BOM）(*.txt)|*.txt|文本文件 GBK(*.txt)|*.txt"));
        QCOMPARE(TabListFormat::encodingOfKind("Excel 工作簿(*.xlsx)"), TabListEncoding::Codec);
        QCOMPARE(tabListField("a\tb\r\nc"), QStringLiteral("a b  c"));
    }

    // columnCount is the length of the longest row, 4. firstNonEmptyColumn skips columns holding
    // only blanks, so column 1 with " " does not count and the answer is 2; when every column is
    // blank it gives 0. With the flag set, the first row is left out, as the results show.
    // columnTexts keeps every later row, giving "" where a row is short or empty, while
    // columnLines drops blank entries and turns a line break into a space.
    void columnHelpers() {
        const Table table = {{"", "", "序号"},
                             {"", " ", "1", "张三"},
                             {"", "", "", "李四\n二部"},
                             {},
                             {"", "", "", "  "}};
        QCOMPARE(ListFileReader::columnCount(table), 4);
        QCOMPARE(ListFileReader::firstNonEmptyColumn(table), 2);
        QCOMPARE(ListFileReader::firstNonEmptyColumn(Table{{"", " "}, {}}), 0);
        QCOMPARE(ListFileReader::columnTexts(table, 3, true),
                 QStringList({"张三", "李四\n二部", "", "  "}));
        QCOMPARE(ListFileReader::columnLines(table, 3, true), QStringList({"张三", "李四 二部"}));
        QCOMPARE(ListFileReader::columnLines(table, 2, false), QStringList({"序号", "1"}));
        // columnLetters counts from 0 in base 26 with no zero digit: 25 is Z, 26 is AA, and 16383
        // is XFD, the last column a sheet has.
        QCOMPARE(ListFileReader::columnLetters(0), QStringLiteral("A"));
        QCOMPARE(ListFileReader::columnLetters(25), QStringLiteral("Z"));
        QCOMPARE(ListFileReader::columnLetters(26), QStringLiteral("AA"));
        QCOMPARE(ListFileReader::columnLetters(16383), QStringLiteral("XFD"));
    }

    // The same 30000 rows are read as a written workbook and as CSV. For each, the callback must
    // be called at least twice, with shares above 0, at most 1 and never falling.
    void longReadsReportProgress() {
        QTemporaryDir dir;
        QList<QStringList> rows;
        QByteArray csv;
        for (int i = 0; i < 30000; ++i) {
            rows.append({QString::number(i), QStringLiteral("参选人%1").arg(i)});
            csv += QByteArray::number(i) + ",name" + QByteArray::number(i) + "\r\n";
        }
        QString error;
        QVERIFY(XlsxWriter::write(dir.filePath("l.xlsx"), {"序号", "姓名"}, rows, &error));
        QVERIFY(writeFile(dir.filePath("l.csv"), csv));
        for (const char* name : {"l.xlsx", "l.csv"}) {
            QList<double> shares;
            const Table table = ListFileReader::readTable(
                dir.filePath(name), [&](double share) { shares.append(share); });
            QVERIFY2(table.size() >= 30000, name);
            QVERIFY2(shares.size() >= 2, name);
            for (qsizetype i = 0; i < shares.size(); ++i) {
                QVERIFY2(shares[i] > 0 && shares[i] <= 1, name);
                QVERIFY2(i == 0 || shares[i] >= shares[i - 1], name);
            }
        }
    }

    // Texts that look like numbers must come back exactly as written: a long digit string, a
    // formula and a decimal with a trailing zero. So must outer spaces, XML special characters, a
    // line break and a control character. Short rows and the empty middle field are compared after
    // trimming.
    void xlsxWriterRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("导出.xlsx");
        const QStringList header = {"序号", "抽奖显示内容", "中奖奖项"};
        const QList<QStringList> rows = {
            {"1", "007", "一等奖"},
            {"2", "13800138000", ""},
            {"3", "=1+1", "1.50"},
            {"4", "  两边有空格  ", "Tom & <Jerry>"},
            {"5", "甲\n乙", "控制符\x01"},
            {"6", "", "只有第三列"},
            {"7"},
        };
        QString error;
        QVERIFY2(XlsxWriter::write(path, header, rows, &error), qPrintable(error));
        Table expected = {header};
        expected += rows;
        QCOMPARE(trimmed(ListFileReader::readTable(path)), trimmed(expected));

        // Writing again replaces the file.
        QVERIFY(XlsxWriter::write(path, {"a"}, {{"b"}}, &error));
        // The second, smaller write leaves nothing of the first workbook: the whole table is the
        // single header and row.
        QCOMPARE(ListFileReader::readTable(path), Table({{"a"}, {"b"}}));
    }

    // A missing folder gives the creation error, which names only the file. A 32768-character cell
    // is one past the 32767 limit. It sits in the third row counting the header, second column,
    // which is what the message names, and the failed write leaves no file behind.
    void xlsxWriterReportsWhatWentWrong() {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!XlsxWriter::write(dir.filePath("no/such/folder/x.xlsx"), {"a"}, {{"b"}}, &error));
        QCOMPARE(error, QStringLiteral("无法创建文件“x.xlsx”，请检查文件夹是否存在、是否有写入"
                                       "权限，以及文件是否正被其他程序使用。"));

        const QString path = dir.filePath("long.xlsx");
        QVERIFY(!XlsxWriter::write(path, {"a"}, {{"b"}, {"c", QString(32768, u'x')}}, &error));
        QCOMPARE(error, QStringLiteral("第 3 行第 2 列的内容超过了 Excel 单元格的长度上限"
                                       "（32767 个字符）。"));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestListFiles)
#include "test_listfiles.moc"

#include "core/support/ListFileReader.h"

#include "core/support/AppError.h"
#include "core/support/TextCodec.h"
#include "core/support/XmlScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <unzip.h>

namespace ListFileReader {
namespace {

// Excel's limits; a reference beyond them means a damaged sheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// What a workbook may unpack to, all parts read together: a small file that
// inflates beyond (a "zip bomb") is refused before it fills the memory.
constexpr qint64 kMaxUnpackedBytes = 200 * 1024 * 1024;
// How often the reader reports progress: every so many rows or bytes.
constexpr int kRowsPerReport = 4096;
constexpr qint64 kBytesPerReport = 256 * 1024;

QString shownName(const QString& fileName) {
    return QFileInfo(fileName).fileName();
}

[[noreturn]] void failNotText(const QString& fileName) {
    throw AppError(QStringLiteral("文件“%1”不是文本文件（含有二进制内容），无法作为名单读取。")
                       .arg(shownName(fileName)));
}

[[noreturn]] void failTooBig(const QString& fileName) {
    throw AppError(
        QStringLiteral("Excel 文件“%1”解压后超过 200 MB，超出本程序读取名单的限度，"
                       "未读取。请删去不需要的工作表、列和格式，或另存为 .csv 后再读取。")
            .arg(shownName(fileName)));
}

[[noreturn]] void failTooManyRows(const QString& fileName) {
    throw AppError(
        QStringLiteral("Excel 文件“%1”的行数超过 1048576 行，超出本程序读取名单的限度，未读取。")
            .arg(shownName(fileName)));
}

[[noreturn]] void failOutOfMemory(const QString& fileName) {
    throw AppError(QStringLiteral("文件“%1”太大，内存不足，无法读取。请把名单分成几个文件，"
                                  "或删去不需要的列后再读取。")
                       .arg(shownName(fileName)));
}

[[noreturn]] void failDamagedWorkbook(const QString& fileName) {
    throw AppError(
        QStringLiteral("Excel 文件“%1”已损坏或不完整，无法读取。").arg(shownName(fileName)));
}

// Strict decoding with one of Qt's own codecs; nullopt when the bytes are not valid.
std::optional<QString> decodeStrict(QByteArrayView bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeMarked(const QByteArray& bytes, int markLength, QStringConverter::Encoding encoding,
                     int unit, const QString& encodingName, const QString& fileName) {
    const QByteArrayView body = QByteArrayView(bytes).sliced(markLength);
    std::optional<QString> text;
    if (body.size() % unit == 0)
        text = decodeStrict(body, encoding);
    if (!text)
        throw AppError(QStringLiteral("文件“%1”的内容与其标明的编码（%2）不符，无法读取。")
                           .arg(shownName(fileName), encodingName));
    return *text;
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// OOXML writes characters that XML cannot carry as "_xHHHH_" (a carriage return
// in a cell arrives as "_x000D_"); "_x005F_" escapes a literal underscore.
QString unescapeXString(const QString& s) {
    qsizetype at = s.indexOf(QLatin1String("_x"));
    if (at < 0)
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    while (at >= 0) {
        bool decoded = false;
        if (at + 7 <= s.size() && s.at(at + 6) == u'_') {
            uint code = 0;
            bool ok = true;
            for (qsizetype k = at + 2; k < at + 6 && ok; ++k) {
                const int digit = hexValue(s.at(k));
                ok = digit >= 0;
                code = code * 16 + uint(digit);
            }
            if (ok) {
                out += QStringView(s).sliced(from, at - from);
                out += QChar(char16_t(code));
                from = at + 7;
                decoded = true;
            }
        }
        at = s.indexOf(QLatin1String("_x"), decoded ? from : at + 2);
    }
    out += QStringView(s).sliced(from);
    return out;
}

// The same for the end of `s` from `from` on, in place. Most texts hold no
// underscore at all, which a plain loop tells quickly.
void unescapeXStringFrom(QString& s, qsizetype from) {
    const char16_t* d = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = from;
    while (i < n && d[i] != u'_')
        ++i;
    if (i + 1 >= n || QStringView(s).sliced(i).indexOf(QLatin1StringView("_x")) < 0)
        return;
    const QString tail = unescapeXString(s.sliced(from));
    s.truncate(from);
    s += tail;
}

// A run of at most nine ASCII digits as a number; false for anything else,
// which the caller then reads the general way.
template <typename Char> bool plainNumber(const Char* d, qsizetype n, int* value) {
    if (n < 1 || n > 9)
        return false;
    int v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned digit = unsigned(d[i]) - unsigned('0');
        if (digit > 9)
            return false;
        v = v * 10 + int(digit);
    }
    *value = v;
    return true;
}

// Hands one zip entry to QXmlStreamReader as it is inflated.
// `onRead` is told the bytes inflated and answers false to stop there.
class EntryDevice : public QIODevice {
public:
    EntryDevice(unzFile zip, std::function<bool(int)> onRead)
        : m_zip(zip), m_onRead(std::move(onRead)) {}
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_failed)
            return -1;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(qMin<qint64>(maxSize, 1 << 20)));
        if (n < 0 || !m_onRead(n)) {
            m_failed = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_zip;
    std::function<bool(int)> m_onRead;
    bool m_failed = false;
};

// One open workbook file. Entries are read with the system's minizip, the zip
// library the Excel writer uses as well, which checks each entry's checksum,
// so damaged data is reported instead of read.
class Workbook {
public:
    Workbook(const QString& path, const Progress& progress)
        : m_path(path), m_zip(unzOpen64(QFile::encodeName(path).constData())),
          m_progress(progress) {
        if (!m_zip)
            failOpen();
    }
    ~Workbook() { unzClose(m_zip); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    bool has(const QString& entry) {
        return unzLocateFile(m_zip, entry.toUtf8().constData(), kCaseInsensitive) == UNZ_OK;
    }

    // Counts an entry that will be read into the progress reported.
    void expect(const QString& entry) {
        unz_file_info64 info{};
        if (has(entry) &&
            unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
            m_total += qint64(qMin<quint64>(info.uncompressed_size, kMaxUnpackedBytes + 1));
        // What the entries say of themselves is refused at once; what they
        // hide is counted as they inflate.
        if (m_total > kMaxUnpackedBytes)
            failTooBig(m_path);
    }

    // Parses one entry with `reader`, which reads the XML it is handed.
    template <typename Reader> void parse(const QString& entry, Reader&& reader) {
        if (!has(entry) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            failDamagedWorkbook(m_path);
        EntryDevice device(m_zip, [this](int bytes) { return advance(bytes); });
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&device);
        reader(xml);
        const bool xmlOk = !xml.hasError();
        // Reports a checksum mismatch once the whole entry has been read.
        const int closed = unzCloseCurrentFile(m_zip);
        if (m_done > kMaxUnpackedBytes)
            failTooBig(m_path);
        if (!xmlOk || device.failed() || closed != UNZ_OK)
            failDamagedWorkbook(m_path);
    }

    // The same for the big parts, read with the fast scanner; `reader`
    // answers false for content that is not what a sheet holds.
    template <typename Reader> void scan(const QString& entry, Reader&& reader) {
        if (!has(entry) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            failDamagedWorkbook(m_path);
        EntryDevice device(m_zip, [this](int bytes) { return advance(bytes); });
        device.open(QIODevice::ReadOnly);
        XmlScanner xml(&device);
        bool ok = reader(xml);
        // The whole entry is read, so that its checksum is tested.
        while (ok && xml.token() != XmlScanner::EndOfDocument)
            ok = xml.next() != XmlScanner::Malformed;
        const int closed = unzCloseCurrentFile(m_zip);
        if (m_done > kMaxUnpackedBytes)
            failTooBig(m_path);
        if (!ok || device.failed() || closed != UNZ_OK)
            failDamagedWorkbook(m_path);
    }

private:
    static constexpr int kCaseInsensitive = 2;

    bool advance(int bytes) {
        m_done += bytes;
        if (m_done > kMaxUnpackedBytes)
            return false;
        if (m_progress && m_total > 0 && m_done - m_reported >= kBytesPerReport) {
            m_reported = m_done;
            m_progress(qMin(1.0, double(m_done) / double(m_total)));
        }
        return true;
    }

    [[noreturn]] void failOpen() {
        // Old binary workbooks and encrypted ones share this signature.
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("无法打开文件“%1”，请检查文件是否存在以及是否有读取权限。")
                    .arg(shownName(m_path)));
        if (f.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4))
            throw AppError(QStringLiteral("文件“%1”是旧版 Excel（.xls）格式或已加密，请在 "
                                          "Excel 中另存为 .xlsx 或 .csv 后再读取。")
                               .arg(shownName(m_path)));
        throw AppError(QStringLiteral("文件“%1”不是有效的 Excel 工作簿（.xlsx），或已损坏。")
                           .arg(shownName(m_path)));
    }

    QString m_path;
    unzFile m_zip;
    Progress m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_reported = 0;
};

// A relationship target is relative to the folder of the part that owns it,
// unless it starts with '/'.
QString resolveTarget(const QString& ownerFolder, const QString& target) {
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(ownerFolder + u'/' + target);
}

QString relationshipId(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

// The text of a shared or inline string, from the item's start tag to its
// end tag: its <t>, or the <t> of every rich-text run; phonetic hints (<rPh>)
// are not part of the text. Appended to `text`, whose part from `from` on is
// the item's text read so far; false when the document ends or breaks first.
bool scanStringItemRest(XmlScanner& xml, QByteArrayView end, QString* text, qsizetype from) {
    int inText = 0;
    int inHint = 0;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (xml.nameIs("t"))
                ++inText;
            else if (xml.nameIs("rPh"))
                ++inHint;
            break;
        case XmlScanner::EndElement:
            if (xml.nameIs("t"))
                --inText;
            else if (xml.nameIs("rPh"))
                --inHint;
            else if (xml.nameIs(end)) {
                unescapeXStringFrom(*text, from);
                return true;
            }
            break;
        case XmlScanner::Characters:
            if (inText > 0 && inHint <= 0)
                xml.appendText(*text);
            break;
        default:
            return false;
        }
    }
}

bool scanStringItem(XmlScanner& xml, QByteArrayView end, QString* text) {
    const qsizetype from = text->size();
    if (xml.takeTextElement("t", *text) && xml.takeEndTag(end)) {
        unescapeXStringFrom(*text, from);
        return true;
    }
    return scanStringItemRest(xml, end, text, from);
}

bool hasEscapes(QByteArrayView utf8) {
    for (qsizetype i = 0; i + 1 < utf8.size(); ++i)
        if (utf8[i] == '_' && utf8[i + 1] == 'x')
            return true;
    return false;
}

// "C5" -> column 2, row 4 (both zero-based); false for anything else. Rows
// beyond the sheet's limit pass, for the caller to name.
bool parseReference(QByteArrayView ref, int* column, int* row) {
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z') {
        c = c * 26 + (ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || c > kMaxColumns || i == ref.size() || ref.size() - i > 9)
        return false;
    int r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
    }
    if (r < 1)
        return false;
    *column = c - 1;
    *row = r - 1;
    return true;
}

void place(Table& table, int row, int column, QString&& text) {
    if (table.size() <= row)
        table.resize(row + 1);
    QStringList& cells = table[row];
    if (cells.size() <= column) {
        // A row is mostly as wide as the one before: room for that at once.
        if (cells.isEmpty() && row > 0)
            cells.reserve(qMax(column + 1, int(table.at(row - 1).size())));
        cells.resize(column + 1);
    }
    cells[column] = std::move(text);
}

// The workbook's shared strings. Most are one plain text, kept as the UTF-8
// it was read in: a workbook of millions of tiny strings costs an offset each,
// not a string object each, and a string no kept cell shows is never decoded.
// A cell showing a string makes it a string object, which later cells showing
// it share. Rich text is decoded as it is read.
class SharedStrings {
public:
    void reserve(qsizetype count) {
        m_starts.reserve(count);
        m_made.reserve(count);
    }
    // The next string, from the <si> start tag on.
    bool read(XmlScanner& xml) {
        m_starts.append(m_utf8.size());
        QByteArrayView plain;
        QString text;
        if (xml.takeTextElement("t", &plain)) {
            if (xml.takeEndTag("si") && !hasEscapes(plain)) {
                m_utf8 += plain;
                m_made.append(QString());
                return true;
            }
            // The same as the general reading would have given for it.
            text = QString::fromUtf8(plain);
            if (xml.token() == XmlScanner::EndElement && xml.nameIs("si")) {
                m_made.append(unescapeXString(text));
                return true;
            }
        }
        if (!scanStringItemRest(xml, "si", &text, 0))
            return false;
        m_made.append(text);
        return true;
    }
    qsizetype size() const { return m_starts.size(); }
    QString at(qsizetype i) {
        QString& made = m_made[i];
        if (made.isNull()) {
            const qsizetype start = m_starts.at(i);
            const qsizetype end = i + 1 < m_starts.size() ? m_starts.at(i + 1) : m_utf8.size();
            made = decodedExactly(QByteArrayView(m_utf8).sliced(start, end - start));
        }
        return made;
    }

private:
    // No more room than the text needs: the table keeps these strings.
    static QString decodedExactly(QByteArrayView utf8) {
        bool ascii = true;
        for (char c : utf8)
            ascii = ascii && uchar(c) < 0x80;
        if (ascii)
            return QString::fromLatin1(utf8);
        QVarLengthArray<QChar, 256> buffer(utf8.size());
        QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
        const QChar* end = decoder.appendToBuffer(buffer.data(), utf8);
        return QString(buffer.constData(), end - buffer.constData());
    }

    QByteArray m_utf8;
    QList<qsizetype> m_starts;
    QList<QString> m_made; // null until made, but for rich text
};

// The value of a cell: its <v> (or the string of an inline one), read up to
// the cell's end tag; false when the document ends or breaks first.
bool readCellContent(XmlScanner& xml, QString* value, QString* inlineText) {
    if (xml.takeTextElement("v", *value) && xml.takeEndTag("c"))
        return true;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (xml.nameIs("v")) {
                XmlScanner::Token t;
                while ((t = xml.next()) == XmlScanner::Characters)
                    xml.appendText(*value);
                if (t != XmlScanner::EndElement)
                    return false;
            } else if (xml.nameIs("is")) {
                if (!scanStringItem(xml, "is", inlineText))
                    return false;
            } else if (!xml.skipElement()) { // the formula, extensions
                return false;
            }
            break;
        case XmlScanner::EndElement:
            if (xml.nameIs("c"))
                return true;
            break;
        case XmlScanner::Characters:
            break;
        default:
            return false;
        }
    }
}

enum class CellType { Shared, Inline, Formula, Value };

int toInt(QByteArrayView digits, bool* ok) {
    return QLatin1StringView(digits).toInt(ok);
}

} // namespace

QString decodeText(const QByteArray& bytes, const QString& fileName) {
    const auto startsWith = [&](const char* mark, int length) {
        return bytes.startsWith(QByteArrayView(mark, length));
    };
    QString text;
    // UTF-32 LE's mark begins like UTF-16 LE's, so it is tested first.
    if (startsWith("\xEF\xBB\xBF", 3))
        text = decodeMarked(bytes, 3, QStringConverter::Utf8, 1, QStringLiteral("UTF-8"), fileName);
    else if (startsWith("\xFF\xFE\x00\x00", 4))
        text = decodeMarked(bytes, 4, QStringConverter::Utf32LE, 4, QStringLiteral("UTF-32"),
                            fileName);
    else if (startsWith("\x00\x00\xFE\xFF", 4))
        text = decodeMarked(bytes, 4, QStringConverter::Utf32BE, 4, QStringLiteral("UTF-32"),
                            fileName);
    else if (startsWith("\xFF\xFE", 2))
        text = decodeMarked(bytes, 2, QStringConverter::Utf16LE, 2, QStringLiteral("UTF-16"),
                            fileName);
    else if (startsWith("\xFE\xFF", 2))
        text = decodeMarked(bytes, 2, QStringConverter::Utf16BE, 2, QStringLiteral("UTF-16"),
                            fileName);
    else if (std::optional<QString> utf8 = decodeStrict(bytes, QStringConverter::Utf8))
        text = std::move(*utf8);
    else {
        // Chinese spreadsheet programs save CSV in the legacy code page without
        // a mark. Qt has GB18030 only when built with ICU; iconv always has it.
        bool ok = false;
        text = TextCodec::decode(bytes, "GB18030", &ok);
        if (!ok) {
            if (bytes.contains('\0'))
                failNotText(fileName);
            throw AppError(QStringLiteral("无法识别文件“%1”的文字编码（不是 UTF-8，也不是 "
                                          "GB18030/GBK），或它不是文本文件，无法读取。")
                               .arg(shownName(fileName)));
        }
    }
    // No text file holds NUL characters; a file that decodes to them is binary.
    if (text.contains(QChar(u'\0')))
        failNotText(fileName);
    return text;
}

Table splitLines(const QString& text, const Progress& progress) {
    Table rows;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        rows.append(QStringList{text.mid(start, i - start)});
        if (progress && rows.size() % kRowsPerReport == 0)
            progress(double(i) / double(n));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        rows.append(QStringList{text.mid(start)});
    return rows;
}

Table parseDelimited(const QString& text, QChar separator, const Progress& progress) {
    Table rows;
    QStringList row;
    QString field;
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool inRow = false; // something of the current row has been read
    while (i < n) {
        inRow = true;
        // A field; a quoted one runs to its closing quote.
        if (data[i] == u'"') {
            ++i;
            while (i < n) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) { // never closed: the rest of the file
                    field += QStringView(data + i, n - i);
                    i = n;
                    break;
                }
                field += QStringView(data + i, quote - i);
                i = quote + 1;
                if (i < n && data[i] == u'"') { // a doubled quote is one quote
                    field += u'"';
                    ++i;
                    continue;
                }
                break;
            }
        }
        // The unquoted field, or what follows a closing quote, up to the next
        // separator or line end.
        const qsizetype from = i;
        while (i < n && data[i] != separator && data[i] != u'\r' && data[i] != u'\n')
            ++i;
        if (i > from)
            field += QStringView(data + from, i - from);
        row.append(field);
        field.clear();
        if (i >= n)
            break;
        if (data[i] == separator) {
            ++i;
            if (i == n)
                row.append(QString()); // "a," ends with an empty field
            continue;
        }
        if (data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        ++i;
        rows.append(row);
        row.clear();
        inRow = false;
        if (progress && rows.size() % kRowsPerReport == 0)
            progress(double(i) / double(n));
    }
    if (inRow)
        rows.append(row);
    return rows;
}

Table readXlsx(const QString& path, const Progress& progress, ReadReport* report) {
    Workbook book(path, progress);

    // The first sheet and the shared strings, found through the workbook's
    // relationships; sheet1.xml and sharedStrings.xml where those are missing.
    QString firstSheetId;
    if (book.has(QStringLiteral("xl/workbook.xml"))) {
        book.parse(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                    firstSheetId = relationshipId(xml.attributes());
                    return;
                }
            }
        });
    }
    QString sheetEntry;
    QString stringsEntry;
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (book.has(rels)) {
        book.parse(rels, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement ||
                    xml.name() != u"Relationship")
                    continue;
                const QXmlStreamAttributes a = xml.attributes();
                if (a.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                const QString target = resolveTarget(QStringLiteral("xl"),
                                                     a.value(QLatin1String("Target")).toString());
                if (!firstSheetId.isEmpty() && a.value(QLatin1String("Id")) == firstSheetId)
                    sheetEntry = target;
                else if (a.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    stringsEntry = target;
            }
        });
    }
    if (sheetEntry.isEmpty() || !book.has(sheetEntry))
        sheetEntry = QStringLiteral("xl/worksheets/sheet1.xml");
    if (stringsEntry.isEmpty() || !book.has(stringsEntry))
        stringsEntry = QStringLiteral("xl/sharedStrings.xml");

    book.expect(stringsEntry);
    book.expect(sheetEntry);

    SharedStrings shared;
    if (book.has(stringsEntry)) {
        book.scan(stringsEntry, [&](XmlScanner& xml) {
            for (;;) {
                switch (xml.next()) {
                case XmlScanner::StartElement:
                    if (xml.nameIs("si")) {
                        if (!shared.read(xml))
                            return false;
                    } else if (xml.nameIs("sst")) {
                        bool ok = false;
                        const int count = toInt(xml.attribute("uniqueCount"), &ok);
                        shared.reserve(qBound(0, count, kMaxRows));
                    }
                    break;
                case XmlScanner::EndOfDocument:
                    return true;
                case XmlScanner::Malformed:
                    return false;
                default:
                    break;
                }
            }
        });
    }

    Table table;
    qint64 dropped = 0;
    bool tooManyRows = false;
    book.scan(sheetEntry, [&](XmlScanner& xml) {
        int row = -1;
        int column = -1;
        QString value;
        QString inlineText;
        for (;;) {
            const XmlScanner::Token token = xml.next();
            if (token == XmlScanner::EndOfDocument)
                return true;
            if (token == XmlScanner::Malformed)
                return false;
            if (token != XmlScanner::StartElement)
                continue;
            if (xml.nameIs("c")) {
                QByteArrayView ref;
                QByteArrayView t;
                xml.attributes("r", &ref, "t", &t);
                if (ref.isEmpty())
                    ++column;
                else if (!parseReference(ref, &column, &row))
                    return false;
                if (row < 0 || column >= kMaxColumns)
                    return false;
                if (row >= kMaxRows) {
                    tooManyRows = true;
                    return true;
                }
                // Far right cells are not kept: one stray cell in column XFD
                // would otherwise make every row 16,384 cells wide.
                if (column >= kKeptColumns) {
                    ++dropped;
                    if (!xml.skipElement())
                        return false;
                    continue;
                }
                const CellType type = sameBytes(t, "s")           ? CellType::Shared
                                      : sameBytes(t, "inlineStr") ? CellType::Inline
                                      : sameBytes(t, "str")       ? CellType::Formula
                                                                  : CellType::Value;
                value.truncate(0);
                inlineText.truncate(0);
                if (!readCellContent(xml, &value, &inlineText))
                    return false;
                QString text;
                if (type == CellType::Shared) {
                    int index = -1;
                    bool ok = plainNumber(reinterpret_cast<const char16_t*>(value.constData()),
                                          value.size(), &index);
                    if (!ok)
                        index = value.toInt(&ok);
                    if (!ok || index < 0 || index >= shared.size()) {
                        if (!value.isEmpty())
                            return false;
                    } else {
                        text = shared.at(index);
                    }
                } else if (type == CellType::Inline) {
                    text = std::move(inlineText);
                    inlineText = QString();
                } else if (type == CellType::Formula) {
                    text = unescapeXString(value);
                } else {
                    // Numbers, booleans ("1"/"0"), errors, dates: the stored text.
                    text = std::move(value);
                    value = QString();
                }
                if (!text.isEmpty())
                    place(table, row, column, std::move(text));
            } else if (xml.nameIs("row")) {
                const QByteArrayView r = xml.attribute("r");
                if (r.isEmpty()) {
                    ++row;
                } else {
                    int plain = 0;
                    if (plainNumber(r.data(), r.size(), &plain)) {
                        if (plain < 1)
                            return false;
                        row = qMin(plain, kMaxRows + 1) - 1;
                    } else {
                        bool ok = false;
                        const qint64 n = QLatin1StringView(r).toLongLong(&ok);
                        if (!ok || n < 1)
                            return false;
                        row = int(qMin<qint64>(n, kMaxRows + 1)) - 1;
                    }
                }
                if (row >= kMaxRows) {
                    tooManyRows = true;
                    return true;
                }
                column = -1;
            }
        }
    });
    if (tooManyRows)
        failTooManyRows(path);
    if (report)
        report->droppedCells = dropped;
    return table;
}

Table readAnyTable(const QString& path, const Progress& progress, ReadReport* report);

Table readTable(const QString& path, const Progress& progress, ReadReport* report) {
    if (report)
        *report = ReadReport{};
    try {
        return readAnyTable(path, progress, report);
    } catch (const std::bad_alloc&) {
        failOutOfMemory(path);
    }
}

Table readAnyTable(const QString& path, const Progress& progress, ReadReport* report) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return readXlsx(path, progress, report);
    if (suffix == u"xls")
        throw AppError(QStringLiteral("不支持旧版 Excel（.xls）文件“%1”，请在 Excel 中另存为 "
                                      ".xlsx 或 .csv 后再读取。")
                           .arg(shownName(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件“%1”，请检查文件是否存在以及是否有读取权限。")
                           .arg(shownName(path)));
    const QString text = decodeText(file.readAll(), path);
    if (suffix == u"csv")
        return parseDelimited(text, u',', progress);
    if (suffix == u"tsv")
        return parseDelimited(text, u'\t', progress);
    return splitLines(text, progress);
}

int columnCount(const Table& table) {
    qsizetype count = 0;
    for (const QStringList& row : table)
        count = qMax(count, row.size());
    return int(count);
}

int firstNonEmptyColumn(const Table& table) {
    int best = -1;
    for (const QStringList& row : table) {
        const int limit = best < 0 ? int(row.size()) : qMin(best, int(row.size()));
        for (int c = 0; c < limit; ++c) {
            if (!row.at(c).trimmed().isEmpty()) {
                best = c;
                break;
            }
        }
        if (best == 0)
            break;
    }
    return qMax(best, 0);
}

QStringList columnTexts(const Table& table, int column, bool skipHeader) {
    QStringList out;
    out.reserve(table.size());
    for (qsizetype r = skipHeader ? 1 : 0; r < table.size(); ++r) {
        const QStringList& row = table.at(r);
        out.append(column >= 0 && column < row.size() ? row.at(column) : QString());
    }
    return out;
}

QStringList columnLines(const Table& table, int column, bool skipHeader) {
    QStringList lines = columnTexts(table, column, skipHeader);
    // One pass over each name, which is short.
    const auto hasLineBreak = [](QStringView text) {
        for (QChar c : text)
            if (c == u'\n' || c == u'\r')
                return true;
        return false;
    };
    for (QString& line : lines) {
        if (hasLineBreak(line)) {
            line.replace(QLatin1String("\r\n"), QLatin1String(" "));
            line.replace(u'\r', u' ');
            line.replace(u'\n', u' ');
        }
    }
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList rowLines(const Table& table) {
    QStringList lines;
    lines.reserve(table.size());
    for (const QStringList& row : table) {
        qsizetype used = row.size();
        while (used > 0 && row.at(used - 1).trimmed().isEmpty())
            --used;
        QString line;
        for (qsizetype c = 0; c < used; ++c) {
            if (c > 0)
                line += u'\t';
            const qsizetype at = line.size();
            line += row.at(c);
            for (qsizetype i = at; i < line.size(); ++i)
                if (line.at(i) == u'\t' || line.at(i) == u'\r' || line.at(i) == u'\n')
                    line[i] = u' ';
        }
        lines.append(line);
    }
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QString columnLetters(int column) {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace ListFileReader

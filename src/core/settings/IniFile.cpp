#include "core/settings/IniFile.h"

#include "core/support/AsciiText.h"
#include "core/support/ProgramFolder.h"
#include "core/support/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cctype>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxValueLength = 2047;

enum class Encoding { Utf8, Gbk, Utf16LE, Utf16BE };

struct Line {
    QByteArray raw; // the line as it is in the file, line end included
    QString text;   // decoded, without the line end
    QString eol;
    bool changed = false; // written from `text` instead of `raw`
};

struct IniFile {
    QByteArray bom;
    Encoding encoding = Encoding::Utf8;
    bool lossless = true; // every byte decoded, so the whole file can be re-encoded
    std::vector<Line> lines;
};

QString resolvePath(const QString& fileName) {
    if (fileName == kConfigFile)
        return programFolder() + fileName;
    return fileName;
}

bool isUtf16(Encoding e) {
    return e == Encoding::Utf16LE || e == Encoding::Utf16BE;
}

QString decodeLine(const QByteArray& bytes, Encoding encoding, bool* ok) {
    *ok = true;
    switch (encoding) {
    case Encoding::Utf8:
        *ok = TextCodec::isValidUtf8(bytes);
        return QString::fromUtf8(bytes);
    case Encoding::Gbk:
        return TextCodec::decode(bytes, "GBK", ok);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringDecoder dec(encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                         : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
        QString text = dec.decode(bytes);
        *ok = !dec.hasError();
        return text;
    }
    }
    return QString();
}

// The text in the file's encoding; false when that encoding cannot hold it.
bool encodeText(const QString& text, Encoding encoding, QByteArray* bytes) {
    switch (encoding) {
    case Encoding::Utf8:
        *bytes = text.toUtf8();
        return true;
    case Encoding::Gbk:
        *bytes = TextCodec::encode(text, "GBK");
        return TextCodec::decode(*bytes, "GBK") == text;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder enc(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                         : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::Stateless);
        *bytes = enc.encode(text);
        return true;
    }
    }
    return false;
}

// Cuts the bytes after each line feed: one byte wide, or one UTF-16 unit.
std::vector<QByteArray> splitLines(const QByteArray& body, Encoding encoding) {
    std::vector<QByteArray> lines;
    const int unit = isUtf16(encoding) ? 2 : 1;
    auto isLineFeed = [&](qsizetype i) {
        if (unit == 1)
            return body[i] == '\n';
        const char lo = encoding == Encoding::Utf16LE ? body[i] : body[i + 1];
        const char hi = encoding == Encoding::Utf16LE ? body[i + 1] : body[i];
        return lo == '\n' && hi == 0;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i + unit <= body.size(); i += unit) {
        if (isLineFeed(i)) {
            lines.push_back(body.mid(start, i + unit - start));
            start = i + unit;
        }
    }
    if (start < body.size())
        lines.push_back(body.mid(start));
    return lines;
}

// The two line ends in one encoding.
struct LineEnds {
    explicit LineEnds(Encoding encoding) {
        encodeText(QStringLiteral("\n"), encoding, &lf);
        encodeText(QStringLiteral("\r\n"), encoding, &crlf);
    }
    QByteArray lf;
    QByteArray crlf;
};

// The line end at the close of `raw` ("\r\n", "\n" or none), in bytes.
qsizetype lineEndBytes(const QByteArray& raw, const LineEnds& ends, QString* eol) {
    const QByteArray& lf = ends.lf;
    const QByteArray& crlf = ends.crlf;
    if (raw.endsWith(crlf)) {
        *eol = QStringLiteral("\r\n");
        return crlf.size();
    }
    if (raw.endsWith(lf)) {
        *eol = QStringLiteral("\n");
        return lf.size();
    }
    eol->clear();
    return 0;
}

bool hasNonAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// Bytes without a mark: UTF-8 when valid; else the majority of the non-ASCII
// lines decides between UTF-8 with damaged lines and legacy GBK.
Encoding guessEncoding(const QByteArray& body) {
    if (TextCodec::isValidUtf8(body))
        return Encoding::Utf8;
    int utf8Lines = 0;
    int otherLines = 0;
    for (const QByteArray& line : splitLines(body, Encoding::Utf8)) {
        if (!hasNonAscii(line))
            continue;
        if (TextCodec::isValidUtf8(line))
            ++utf8Lines;
        else
            ++otherLines;
    }
    // A file written on a Chinese Windows desktop is in GBK.
    return utf8Lines >= otherLines ? Encoding::Utf8 : Encoding::Gbk;
}

// The file's bytes, or why they cannot be used.
IniFileState readBytes(const QString& path, QByteArray* bytes) {
    const QFileInfo info(path);
    if (!info.exists())
        return IniFileState::Missing;
    if (info.isDir())
        return IniFileState::Folder;
    if (!info.isFile()) // a pipe or device would block or never end
        return IniFileState::Unreadable;
    if (info.size() > kMaxIniFileSize)
        return IniFileState::TooLarge;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return IniFileState::Unreadable;
    *bytes = f.read(kMaxIniFileSize + 1);
    if (f.error() != QFileDevice::NoError)
        return IniFileState::Unreadable;
    return IniFileState::Ok;
}

IniFileState parse(const QByteArray& bytes, IniFile* ini) {
    if (bytes.size() > kMaxIniFileSize)
        return IniFileState::TooLarge;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini->bom = bytes.left(3);
        ini->encoding = Encoding::Utf8;
    } else if (bytes.startsWith("\xFF\xFE")) {
        ini->bom = bytes.left(2);
        ini->encoding = Encoding::Utf16LE;
    } else if (bytes.startsWith("\xFE\xFF")) {
        ini->bom = bytes.left(2);
        ini->encoding = Encoding::Utf16BE;
    } else if (bytes.contains('\0')) {
        return IniFileState::NotText;
    } else {
        ini->encoding = guessEncoding(bytes);
    }
    const QByteArray body = bytes.mid(ini->bom.size());

    const LineEnds ends(ini->encoding);
    for (QByteArray& raw : splitLines(body, ini->encoding)) {
        Line line;
        const qsizetype eolSize = lineEndBytes(raw, ends, &line.eol);
        bool ok = true;
        line.text = decodeLine(raw.left(raw.size() - eolSize), ini->encoding, &ok);
        if (!ok)
            ini->lossless = false;
        if (line.text.contains(QChar(0)))
            return IniFileState::NotText;
        line.raw = std::move(raw);
        ini->lines.push_back(std::move(line));
    }
    return IniFileState::Ok;
}

IniFileState load(const QString& path, IniFile* ini) {
    QByteArray bytes;
    const IniFileState state = readBytes(path, &bytes);
    return state == IniFileState::Ok ? parse(bytes, ini) : state;
}

std::optional<QString> sectionName(const QString& line) {
    QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
    QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// Splits "key=value"; false for lines that hold no key.
bool splitKey(const QString& line, QString* key, QString* value) {
    if (isComment(line))
        return false;
    int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = trimBlanks(line.left(eq));
    if (key->isEmpty())
        return false;
    if (value)
        *value = trimBlanks(line.mid(eq + 1));
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Found {
    int sectionLine = -1;     // index of the section header, -1 when missing
    int keyLine = -1;         // index of the key's line, -1 when missing
    int lastContentLine = -1; // last non-blank line of the section
    QString keySpelling;
    QString value;
};

Found find(const IniFile& ini, const QString& section, const QString& key) {
    Found f;
    bool inSection = false;
    for (int i = 0; i < int(ini.lines.size()); ++i) {
        const QString& text = ini.lines[size_t(i)].text;
        if (auto name = sectionName(text)) {
            if (inSection)
                break; // the first matching section is the one used
            if (sameName(*name, section)) {
                inSection = true;
                f.sectionLine = i;
                f.lastContentLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!text.trimmed().isEmpty())
            f.lastContentLine = i;
        QString k, v;
        if (f.keyLine < 0 && splitKey(text, &k, &v) && sameName(k, key)) {
            f.keyLine = i;
            f.keySpelling = k;
            f.value = v;
        }
    }
    return f;
}

// The key's value, or nothing when the key is missing or the file cannot be
// used (the reader's default applies to both).
std::optional<QString> readValue(const QString& section, const QString& key,
                                 const QString& fileName) {
    IniFile ini;
    if (load(resolvePath(fileName), &ini) != IniFileState::Ok)
        return std::nullopt;
    Found f = find(ini, section, key);
    if (f.keyLine < 0)
        return std::nullopt;
    return f.value.left(kMaxValueLength);
}

QString newLineStyle(const IniFile& ini) {
    for (const Line& l : ini.lines)
        if (!l.eol.isEmpty())
            return l.eol;
    return QStringLiteral("\n");
}

} // namespace

bool parseIniInteger(const QString& text, int* value) {
    QString t = trimBlanks(text);
    if (t.isEmpty())
        return false;
    QString hex;
    if (t.startsWith(QLatin1Char('$')))
        hex = t.mid(1);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = t.mid(2);
    else if (t.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive) ||
             t.startsWith(QLatin1String("-$")))
        return false;
    if (!hex.isNull()) {
        if (hex.isEmpty() || hex.size() > 8)
            return false;
        for (QChar c : hex)
            if (!isxdigit(c.toLatin1()) || c.unicode() > 127)
                return false;
        bool ok = false;
        uint v = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        *value = int(v); // eight hex digits wrap like a 32-bit integer
        return true;
    }
    for (int i = 0; i < t.size(); ++i) {
        QChar c = t[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == QLatin1Char('-')))
            return false;
    }
    bool ok = false;
    int v = t.toInt(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

QString iniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName) {
    return readValue(section, key, fileName).value_or(defaultValue);
}

int iniReadInteger(const QString& section, const QString& key, int defaultValue,
                   const QString& fileName) {
    int parsed = 0;
    if (auto v = readValue(section, key, fileName); v && parseIniInteger(*v, &parsed))
        return parsed;
    return defaultValue;
}

bool iniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& fileName) {
    int parsed = 0;
    if (auto v = readValue(section, key, fileName); v && parseIniInteger(*v, &parsed))
        return parsed != 0;
    return defaultValue;
}

IniFileState iniFileState(const QString& fileName) {
    IniFile ini;
    return load(resolvePath(fileName), &ini);
}

namespace {

// Sets `key` of `section` in the lines: its line changed, or a new line at
// the end of the section, or a new section at the end of the file.
void setValue(IniFile& ini, const QString& section, const QString& key, const QString& value) {
    // A line break inside the value would split the entry, and a NUL would
    // make the file unreadable as text.
    QString v = value;
    for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(0)})
        v.replace(c, QLatin1Char(' '));
    const QString eol = newLineStyle(ini);
    // A line that ends the file gets a line end before anything follows it.
    auto endLine = [&](Line& line) {
        if (!line.eol.isEmpty())
            return;
        line.eol = eol;
        QByteArray bytes;
        encodeText(eol, ini.encoding, &bytes);
        line.raw += bytes;
    };
    Found f = find(ini, section, key);
    if (f.keyLine >= 0) {
        Line& line = ini.lines[size_t(f.keyLine)];
        line.text = f.keySpelling + QLatin1Char('=') + v;
        line.changed = true;
    } else if (f.sectionLine >= 0) {
        endLine(ini.lines[size_t(f.lastContentLine)]);
        ini.lines.insert(ini.lines.begin() + f.lastContentLine + 1,
                         Line{{}, key + QLatin1Char('=') + v, eol, true});
    } else {
        if (!ini.lines.empty())
            endLine(ini.lines.back());
        ini.lines.push_back(Line{{}, QLatin1Char('[') + section + QLatin1Char(']'), eol, true});
        ini.lines.push_back(Line{{}, key + QLatin1Char('=') + v, eol, true});
    }
}

// The file's new bytes: unchanged lines byte for byte, changed ones encoded.
// False when the file cannot hold them.
bool compose(const IniFile& ini, QByteArray* out) {
    QByteArray bytes = ini.bom;
    for (const Line& l : ini.lines) {
        if (!l.changed) {
            bytes += l.raw;
            continue;
        }
        QByteArray encoded;
        if (!encodeText(l.text + l.eol, ini.encoding, &encoded)) {
            // The legacy code page cannot hold the value: the whole file moves
            // to UTF-8, unless bytes it could not decode would be lost.
            if (!ini.lossless)
                return false;
            QString text;
            for (const Line& all : ini.lines)
                text += all.text + all.eol;
            bytes = ini.bom + text.toUtf8();
            break;
        }
        bytes += encoded;
    }
    *out = std::move(bytes);
    return true;
}

} // namespace

int iniWriteStrings(const QString& section, const QList<std::pair<QString, QString>>& entries,
                    const QString& fileName) {
    const QString path = resolvePath(fileName);
    QByteArray bytes;
    const IniFileState state = readBytes(path, &bytes);
    if (state != IniFileState::Ok && state != IniFileState::Missing)
        return 0; // whatever stands there stays as it is
    // Each entry is applied to the file as the one before left it, exactly as
    // that many single writes would; only the disk is written once.
    int written = 0;
    for (const auto& [key, value] : entries) {
        IniFile ini;
        if (parse(bytes, &ini) != IniFileState::Ok)
            break;
        setValue(ini, section, key, value);
        if (!compose(ini, &bytes))
            break;
        ++written;
    }
    if (written == 0)
        return 0;
    // Written to a new file and renamed over the old one, so a power cut
    // leaves either the old or the new configuration, never half of one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return 0;
    }
    return out.commit() ? written : 0;
}

bool iniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName) {
    return iniWriteStrings(section, {{key, value}}, fileName) == 1;
}

bool iniWriteBool(const QString& section, const QString& key, bool value, const QString& fileName) {
    return iniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"),
                          fileName);
}

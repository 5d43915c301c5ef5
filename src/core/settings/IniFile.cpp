#include "core/settings/IniFile.h"

#include "core/support/AsciiText.h"
#include "core/support/ProgramFolder.h"
#include "core/support/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cctype>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxValueLength = 2047;

struct Line {
    QString text;
    QString eol;
};

struct IniFile {
    std::vector<Line> lines;
    bool bom = false;
    QByteArray codec = "UTF-8";
};

enum class LoadResult { Ok, Missing, Failed };

QString resolvePath(const QString& fileName) {
    if (fileName == kConfigFile)
        return programFolder() + fileName;
    return fileName;
}

LoadResult load(const QString& path, IniFile* ini) {
    QFile f(path);
    if (!f.exists())
        return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return LoadResult::Failed;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return LoadResult::Failed;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini->bom = true;
        bytes.remove(0, 3);
    }
    QString text;
    if (TextCodec::isValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        // A file written on a Chinese Windows desktop is in GBK.
        ini->codec = "GBK";
        text = TextCodec::decode(bytes, ini->codec);
    }
    int start = 0;
    while (start < text.size()) {
        int nl = text.indexOf(QLatin1Char('\n'), start);
        Line line;
        if (nl < 0) {
            line.text = text.mid(start);
            start = int(text.size());
        } else {
            line.text = text.mid(start, nl - start);
            line.eol = QStringLiteral("\n");
            start = nl + 1;
        }
        if (line.text.endsWith(QLatin1Char('\r'))) {
            line.text.chop(1);
            line.eol.prepend(QLatin1Char('\r'));
        }
        ini->lines.push_back(std::move(line));
    }
    return LoadResult::Ok;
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

// The key's value, or nothing when the key (or file) is missing; throws no
// errors: a failed read gives `failed` = true.
std::optional<QString> readValue(const QString& section, const QString& key,
                                 const QString& fileName, bool* failed) {
    *failed = false;
    IniFile ini;
    switch (load(resolvePath(fileName), &ini)) {
    case LoadResult::Missing:
        return std::nullopt;
    case LoadResult::Failed:
        *failed = true;
        return std::nullopt;
    case LoadResult::Ok:
        break;
    }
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
    bool failed = false;
    auto v = readValue(section, key, fileName, &failed);
    if (failed)
        return QString();
    return v ? *v : defaultValue;
}

int iniReadInteger(const QString& section, const QString& key, int defaultValue,
                   const QString& fileName) {
    bool failed = false;
    auto v = readValue(section, key, fileName, &failed);
    if (failed)
        return -1;
    int parsed = 0;
    if (v && parseIniInteger(*v, &parsed))
        return parsed;
    return defaultValue;
}

bool iniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& fileName) {
    bool failed = false;
    auto v = readValue(section, key, fileName, &failed);
    if (failed)
        return false;
    int parsed = 0;
    if (v && parseIniInteger(*v, &parsed))
        return parsed != 0;
    return defaultValue;
}

bool iniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName) {
    const QString path = resolvePath(fileName);
    IniFile ini;
    if (load(path, &ini) == LoadResult::Failed)
        return false;
    // A line break inside the value would split the entry.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString eol = newLineStyle(ini);
    Found f = find(ini, section, key);
    if (f.keyLine >= 0) {
        ini.lines[size_t(f.keyLine)].text = f.keySpelling + QLatin1Char('=') + v;
    } else if (f.sectionLine >= 0) {
        Line& after = ini.lines[size_t(f.lastContentLine)];
        if (after.eol.isEmpty())
            after.eol = eol;
        ini.lines.insert(ini.lines.begin() + f.lastContentLine + 1,
                         Line{key + QLatin1Char('=') + v, eol});
    } else {
        if (!ini.lines.empty() && ini.lines.back().eol.isEmpty())
            ini.lines.back().eol = eol;
        ini.lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), eol});
        ini.lines.push_back(Line{key + QLatin1Char('=') + v, eol});
    }
    QString text;
    for (const Line& l : ini.lines)
        text += l.text + l.eol;
    QByteArray bytes;
    if (ini.codec != "UTF-8") {
        bytes = TextCodec::encode(text, ini.codec);
        // Keep the legacy encoding only while it can hold every character.
        if (TextCodec::decode(bytes, ini.codec) != text)
            bytes = text.toUtf8();
    } else {
        bytes = text.toUtf8();
    }
    if (ini.bom)
        bytes.prepend("\xEF\xBB\xBF");
    // Written to a new file and renamed over the old one, so a power cut
    // leaves either the old or the new configuration, never half of one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool iniWriteBool(const QString& section, const QString& key, bool value, const QString& fileName) {
    return iniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"),
                          fileName);
}

/*
 * Pulls XML tokens from a QIODevice by scanning raw UTF-8 bytes in one buffer, without building a
 * tree. more() appends 1 MiB blocks and slides the unread rest to the front; find and findSeq
 * search forward through it; next() classifies what begins at m_pos and hands tags to startOrEnd.
 * Each token is kept as offsets into m_buf, so name(), attribute() and the text calls read the
 * current token in place and decode only when asked. The take* shortcuts match whole elements
 * already buffered and leave the same state next() would.
 */
#include "core/support/XmlScanner.h"

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>

namespace {

// The size of one read, 1 MiB. more() reserves twice this, so the carried-over rest and a new
// block usually fit in one allocation.
constexpr qint64 kBlock = 1 << 20;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Callers pass only values from 1 to 0x10FFFF outside the surrogates; for example, 0x4E2D becomes
// E4 B8 AD.
void appendUtf8(QByteArray& out, uint code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Line ends as XML reads them (CR LF and a lone CR are LF), then the
// entities and character references.
QByteArray decodedBytes(QByteArrayView raw, bool cdata) {
    QByteArray out;
    out.reserve(raw.size());
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < n && raw[i + 1] == '\n')
                ++i;
            continue;
        }
        // Inside CDATA only line ends change; an '&' there is plain text.
        if (c != '&' || cdata) {
            out += c;
            continue;
        }
        const qsizetype semi = raw.indexOf(';', i);
        // No ';' within 12 bytes means a bare '&', kept as text. So is any name not listed below,
        // such as "&nbsp;".
        if (semi < 0 || semi - i > 12) {
            out += c;
            continue;
        }
        const QByteArrayView entity = raw.sliced(i + 1, semi - i - 1);
        bool known = true;
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") ? entity.sliced(2).toUInt(&ok, 16)
                                                      : entity.sliced(1).toUInt(&ok, 10);
            // Zero, values past U+10FFFF and surrogates are refused, so "&#0;" stays as written,
            // while "&#x4E2D;" becomes its UTF-8 bytes.
            known = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
            if (known)
                appendUtf8(out, code);
        } else {
            known = false;
        }
        if (!known) {
            out += c;
            continue;
        }
        i = semi;
    }
    return out;
}

// Decodes into the end of `out` without a temporary string; the same text as
// QString::fromUtf8 gives, malformed sequences included.
void appendDecoded(QString& out, QByteArrayView utf8) {
    const qsizetype at = out.size();
    // One UTF-16 unit at most for each byte.
    out.resize(at + utf8.size());
    // Numbers and references, most of a sheet, are short and plain ASCII.
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    qsizetype i = 0;
    while (i < utf8.size() && uchar(utf8[i]) < 0x80) {
        to[i] = char16_t(utf8[i]);
        ++i;
    }
    // All of it was ASCII: the resize above already made the length exact.
    if (i == utf8.size())
        return;
    // All of it again: the decoder drops a byte-order mark only at the start.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(out.data() + at, utf8);
    // The decoder rewrote the ASCII prefix as well and reports where it stopped. Multi-byte
    // sequences give fewer units than bytes, so the spare tail is cut off.
    out.truncate(end - out.constData());
}

} // namespace

XmlScanner::XmlScanner(QIODevice* device) : m_device(device) {}

// Reads another block behind what is left; the offsets of what is left
// (from m_pos on) shift to start at 0.
bool XmlScanner::more() {
    if (m_eof)
        return false;
    if (m_buf.capacity() < 2 * kBlock)
        m_buf.reserve(2 * kBlock);
    if (m_pos > 0) {
        // The unread rest moves to the front, within the same allocation.
        const qsizetype rest = m_buf.size() - m_pos;
        std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(rest));
        m_buf.resize(rest);
        // The stored offsets shift along with the bytes. Views into m_buf handed out earlier do
        // not follow, and now see other bytes.
        m_nameStart -= m_pos;
        m_nameEnd -= m_pos;
        m_tagStart -= m_pos;
        m_tagEnd -= m_pos;
        m_textStart -= m_pos;
        m_textEnd -= m_pos;
        m_pos = 0;
    }
    const qsizetype had = m_buf.size();
    m_buf.resize(had + kBlock);
    const qint64 n = m_device->read(m_buf.data() + had, kBlock);
    // A negative result (a read error) counts as no bytes and ends the document just as end of
    // input does.
    m_buf.resize(had + qMax<qint64>(n, 0));
    if (n <= 0)
        m_eof = true;
    return n > 0;
}

// The index of `c` at or after `from` (an offset from m_pos), reading more
// as needed; -1 at the end of the document. Returned relative to m_pos.
qsizetype XmlScanner::find(qsizetype from, char c) {
    for (;;) {
        const qsizetype at = m_buf.indexOf(c, m_pos + from);
        if (at >= 0)
            return at - m_pos;
        // The next search starts at the bytes more() is about to append. After more(), m_pos is 0,
        // so this still works as an offset from m_pos.
        from = m_buf.size() - m_pos;
        if (!more())
            return -1;
    }
}

qsizetype XmlScanner::findSeq(qsizetype from, QByteArrayView seq) {
    for (;;) {
        const qsizetype at = QByteArrayView(m_buf).indexOf(seq, m_pos + from);
        if (at >= 0)
            return at - m_pos;
        // Backs off seq.size() - 1 bytes so that a sequence split across reads is still found.
        // With "?>" and a "?" as the last byte, the search resumes on that "?".
        from = qMax<qsizetype>(0, m_buf.size() - m_pos - seq.size() + 1);
        if (!more())
            return -1;
    }
}

XmlScanner::Token XmlScanner::next() {
    // Malformed is final. EndOfDocument is also the starting token, so it ends the scan only once
    // the device is exhausted; before the first read, next() goes on.
    if (m_token == Malformed || m_token == EndOfDocument) {
        if (m_token == Malformed || m_eof)
            return m_token;
    }
    // The end token of a self-closing tag. The name offsets still hold the start tag's name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return m_token = EndElement;
    }
    for (;;) {
        if (m_pos >= m_buf.size() && !more())
            return m_token = EndOfDocument;
        if (m_buf[m_pos] != '<') {
            // find() may call more(), which moves m_pos to 0, so the text offsets are taken only
            // after it returns.
            const qsizetype lt = find(0, '<');
            const qsizetype end = lt < 0 ? m_buf.size() - m_pos : lt;
            m_textStart = m_pos;
            m_textEnd = m_pos + end;
            m_pos += end;
            m_cdata = false;
            return m_token = Characters;
        }
        // Markup: enough of it in the buffer to tell its kind.
        while (m_buf.size() - m_pos < 9 && more()) {
        }
        // Nine bytes is "<![CDATA[", the longest prefix tested below. A '<' as the very last byte
        // gives kind 0, falls through to the tag scan and is refused there.
        const char kind = m_pos + 1 < m_buf.size() ? m_buf[m_pos + 1] : 0;
        if (kind == '?' || kind == '!') {
            const QByteArrayView at = QByteArrayView(m_buf).sliced(m_pos);
            if (kind == '?') {
                // Processing instructions are skipped whole, the XML declaration among them.
                const qsizetype end = findSeq(2, "?>");
                if (end < 0)
                    return fail();
                m_pos += end + 2;
                continue;
            }
            if (at.startsWith("<!--")) {
                const qsizetype end = findSeq(4, "-->");
                if (end < 0)
                    return fail();
                m_pos += end + 3;
                continue;
            }
            if (!at.startsWith("<![CDATA["))
                return fail(); // a document type declaration
            const qsizetype end = findSeq(9, "]]>");
            if (end < 0)
                return fail();
            // The content lies between the 9-byte opening and "]]>"; for CDATA, appendText only
            // normalises line ends.
            m_textStart = m_pos + 9;
            m_textEnd = m_pos + end;
            m_pos += end + 3;
            m_cdata = true;
            return m_token = Characters;
        }
        // A tag runs to the first '>' outside quotes.
        qsizetype i = 1;
        char quote = 0;
        for (;;) {
            // i is relative to m_pos and quote survives a refill, so scanning resumes where it
            // stopped. d and n are fetched again because more() may move the buffer.
            if (m_pos + i >= m_buf.size() && !more())
                return fail();
            const char* d = m_buf.constData() + m_pos;
            const qsizetype n = m_buf.size() - m_pos;
            while (i < n) {
                if (quote) {
                    // Attribute values are short: a loop beats a call.
                    while (i < n && d[i] != quote)
                        ++i;
                    if (i == n)
                        break;
                    ++i;
                    quote = 0;
                    continue;
                }
                const char c = d[i];
                if (c == '>')
                    return startOrEnd(i);
                if (c == '"' || c == '\'')
                    quote = c;
                ++i;
            }
        }
    }
}

// The tag from m_pos to its '>' at m_pos + end.
XmlScanner::Token XmlScanner::startOrEnd(qsizetype end) {
    const char* d = m_buf.constData() + m_pos;
    // For <x:c r="A1"/>, the name is "c", the attribute range runs from the space up to the '/',
    // and an end token is left pending.
    const bool closing = d[1] == '/';
    qsizetype n = closing ? 2 : 1;
    const qsizetype nameFrom = n;
    qsizetype localFrom = n;
    while (n < end && !isSpace(d[n]) && d[n] != '/') {
        if (d[n] == ':')
            localFrom = n + 1;
        ++n;
    }
    // Refuses an empty name or one ending in ':', such as "</>" or "<a:>".
    if (n == nameFrom || localFrom == n)
        return fail();
    m_nameStart = m_pos + localFrom;
    m_nameEnd = m_pos + n;
    m_tagStart = m_pos + n;
    m_tagEnd = m_pos + end;
    m_pendingEnd = !closing && d[end - 1] == '/';
    if (m_pendingEnd)
        --m_tagEnd;
    m_pos += end + 1;
    return m_token = closing ? EndElement : StartElement;
}

// Calls `visit(localName, value)` for each attribute of the current start
// tag without a namespace prefix, until it answers false. An attribute in a
// namespace is another one: "r" is not "r:id".
template <typename Visit> void XmlScanner::visitAttributes(Visit&& visit) const {
    const char* d = m_buf.constData();
    qsizetype i = m_tagStart;
    while (i < m_tagEnd) {
        while (i < m_tagEnd && isSpace(d[i]))
            ++i;
        const qsizetype nameFrom = i;
        qsizetype localFrom = i;
        while (i < m_tagEnd && d[i] != '=' && !isSpace(d[i])) {
            if (d[i] == ':')
                localFrom = i + 1;
            ++i;
        }
        // A prefixed name like "r:id" gives the local name "id" but fails the prefix test below,
        // so it is never visited; a plain "r" is.
        const QByteArrayView local(d + localFrom, i - localFrom);
        while (i < m_tagEnd && d[i] != '"' && d[i] != '\'')
            ++i;
        // No quoted value left, or an empty name, ends the scan without any error.
        if (i >= m_tagEnd || nameFrom == i)
            return;
        const char quote = d[i++];
        const qsizetype valueFrom = i;
        while (i < m_tagEnd && d[i] != quote)
            ++i;
        if (localFrom == nameFrom && !visit(local, QByteArrayView(d + valueFrom, i - valueFrom)))
            return;
        ++i;
    }
}

QByteArrayView XmlScanner::attribute(QByteArrayView localName) const {
    QByteArrayView found;
    visitAttributes([&](QByteArrayView local, QByteArrayView value) {
        // The first attribute with the name wins. A missing attribute and an empty value both give
        // an empty view.
        if (!sameBytes(local, localName))
            return true;
        found = value;
        return false;
    });
    return found;
}

void XmlScanner::attributes(QByteArrayView first, QByteArrayView* firstValue, QByteArrayView second,
                            QByteArrayView* secondValue) const {
    *firstValue = {};
    *secondValue = {};
    bool hasFirst = false;
    bool hasSecond = false;
    visitAttributes([&](QByteArrayView local, QByteArrayView value) {
        // Each name is taken at its first occurrence. If first and second are the same name, only
        // *firstValue is set.
        if (!hasFirst && sameBytes(local, first)) {
            *firstValue = value;
            hasFirst = true;
        } else if (!hasSecond && sameBytes(local, second)) {
            *secondValue = value;
            hasSecond = true;
        }
        return !(hasFirst && hasSecond);
    });
}

void XmlScanner::appendText(QString& out) const {
    const QByteArrayView raw(m_buf.constData() + m_textStart, m_textEnd - m_textStart);
    // Cell texts are short: one pass tells whether there is anything to decode.
    bool plain = !m_cdata;
    for (qsizetype i = 0; plain && i < raw.size(); ++i)
        plain = raw[i] != '&' && raw[i] != '\r';
    if (plain)
        appendDecoded(out, raw);
    else
        appendDecoded(out, decodedBytes(raw, m_cdata));
}

QString XmlScanner::text() const {
    QString out;
    appendText(out);
    return out;
}

bool XmlScanner::skipElement() {
    // depth 1 stands for the current start tag; after a self-closing tag, the pending end brings
    // it to 0 at once. EndOfDocument or Malformed before the element closes gives false.
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case StartElement:
            ++depth;
            break;
        case EndElement:
            --depth;
            break;
        case Characters:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool XmlScanner::takeTextElement(QByteArrayView name, QString& out) {
    QByteArrayView utf8;
    if (!takeTextElement(name, &utf8))
        return false;
    appendDecoded(out, utf8);
    return true;
}

bool XmlScanner::takeTextElement(QByteArrayView name, QByteArrayView* utf8) {
    // After "<x/>" its end token is still to come.
    if (m_pendingEnd || m_token == Malformed)
        return false;
    // Only bytes already buffered are examined. A match split across reads is left to next().
    const char* d = m_buf.constData() + m_pos;
    const qsizetype n = m_buf.size() - m_pos;
    const qsizetype open = name.size() + 2; // "<name>"
    // The open tag must be exactly "<name>", with no attributes or spaces. "<v></v>" is the
    // shortest match, at 2 × 3 + 1 bytes.
    if (n < 2 * open + 1 || d[0] != '<' || d[open - 1] != '>' ||
        !sameBytes(QByteArrayView(d + 1, name.size()), name))
        return false;
    // The first '<' after the open tag must begin the matching end tag, so nested markup, comments
    // or CDATA fall back to next().
    const void* lt = std::memchr(d + open, '<', size_t(n - open));
    if (!lt)
        return false;
    const qsizetype close = static_cast<const char*>(lt) - d;
    if (n - close < open + 1 || d[close + 1] != '/' || d[close + open] != '>' ||
        !sameBytes(QByteArrayView(d + close + 2, name.size()), name))
        return false;
    const QByteArrayView raw(d + open, close - open);
    for (char c : raw)
        if (c == '&' || c == '\r')
            return false;
    *utf8 = raw;
    // The name offsets move to the end tag and the attribute range is empty: the state next()
    // would leave after that end token.
    m_nameStart = m_pos + close + 2;
    m_nameEnd = m_nameStart + name.size();
    m_tagStart = m_tagEnd = m_nameEnd;
    // For "<v>42</v>", open is 3 and close is 5, so m_pos moves on 9 bytes, the whole element.
    m_pos += close + open + 1;
    m_token = EndElement;
    return true;
}

bool XmlScanner::takeEndTag(QByteArrayView name) {
    if (m_pendingEnd || m_token == Malformed)
        return false;
    const char* d = m_buf.constData() + m_pos;
    // As with takeTextElement, only what is already buffered is checked; "</row>" gives a length
    // of 6.
    const qsizetype length = name.size() + 3; // "</name>"
    if (m_buf.size() - m_pos < length || d[0] != '<' || d[1] != '/' || d[length - 1] != '>' ||
        !sameBytes(QByteArrayView(d + 2, name.size()), name))
        return false;
    m_nameStart = m_pos + 2;
    m_nameEnd = m_nameStart + name.size();
    m_tagStart = m_tagEnd = m_nameEnd;
    m_pos += length;
    m_token = EndElement;
    return true;
}

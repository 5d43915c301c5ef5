#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>

class QIODevice;

// Names and short values are a few bytes long: a loop beats a library call.
inline bool sameBytes(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// A small pull reader for the XML of spreadsheet parts, several times faster
// than a general one: it reads UTF-8 straight from the device in large
// blocks and hands out views into its buffer. It knows elements, attributes,
// text, CDATA, comments and processing instructions, the five predefined
// entities and character references; a document type declaration (which could
// define entities that expand without end) is refused as malformed, as is a
// tag left open at the end. Element names are given without their prefix.
class XmlScanner {
public:
    enum Token { StartElement, EndElement, Characters, EndOfDocument, Malformed };

    explicit XmlScanner(QIODevice* device);

    Token next();
    Token token() const { return m_token; }
    // The local name of the element of a start or end token.
    QByteArrayView name() const {
        return QByteArrayView(m_buf.constData() + m_nameStart, m_nameEnd - m_nameStart);
    }
    // Whether that name is `local`; cheaper than comparing name(), as it is
    // asked for every tag.
    bool nameIs(QByteArrayView local) const {
        return m_nameEnd - m_nameStart == local.size() &&
               std::memcmp(m_buf.constData() + m_nameStart, local.data(), size_t(local.size())) ==
                   0;
    }
    // The raw value of the current start tag's attribute with this local
    // name; empty when there is none. Entities are not decoded (the values
    // read from spreadsheets are references, types and numbers).
    QByteArrayView attribute(QByteArrayView localName) const;
    // Two of them in one pass.
    void attributes(QByteArrayView first, QByteArrayView* firstValue, QByteArrayView second,
                    QByteArrayView* secondValue) const;
    // The decoded text of a Characters token.
    QString text() const;
    // Appends the decoded text of a Characters token to `out`.
    void appendText(QString& out) const;
    // Skips the rest of the element whose start token is current.
    bool skipElement();

    // Shortcuts for the shapes that make up nearly all of a sheet, each
    // giving the same as the tokens it stands for; false, with nothing read,
    // when what follows has another shape (then next() reads it).
    // "<name>text</name>" with plain text (no markup, entities or CR): its
    // text appended to `out`, the end tag as the current token.
    bool takeTextElement(QByteArrayView name, QString& out);
    // The same, handing out the text's UTF-8 bytes as they stand, valid up
    // to the next call of next().
    bool takeTextElement(QByteArrayView name, QByteArrayView* utf8);
    // "</name>" as the current token.
    bool takeEndTag(QByteArrayView name);

private:
    template <typename Visit> void visitAttributes(Visit&& visit) const;
    bool more();
    qsizetype find(qsizetype from, char c);
    qsizetype findSeq(qsizetype from, QByteArrayView seq);
    Token fail() { return m_token = Malformed; }
    Token startOrEnd(qsizetype end);

    QIODevice* m_device;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_eof = false;
    Token m_token = EndOfDocument;
    bool m_pendingEnd = false; // after "<x/>" the end token comes next
    bool m_cdata = false;
    qsizetype m_nameStart = 0;
    qsizetype m_nameEnd = 0;
    qsizetype m_tagStart = 0; // the start tag's attributes, for attribute()
    qsizetype m_tagEnd = 0;
    qsizetype m_textStart = 0;
    qsizetype m_textEnd = 0;
};

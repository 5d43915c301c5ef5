/*
 * Converts text between QString and named byte encodings, through Qt for UTF-8 and through iconv
 * for every other name. encode and decode each open an iconv descriptor and hand it to convert,
 * which steps over input it cannot convert, writes a replacement in its place and raises a flag.
 * firstUnencodable reads that flag from encode one character at a time. When iconv does not know a
 * name, encode returns the UTF-8 bytes and decode reads the bytes as the local 8-bit codec.
 */
#include "core/support/TextCodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace TextCodec {
namespace {
bool isUtf8Name(const QByteArray& codec) {
    const QByteArray c = codec.toUpper();
    return c == "UTF-8" || c == "UTF8";
}

// The length of a UTF-8 sequence, judged by its lead byte. A continuation byte or an invalid lead
// gives 1, so convert skips such bytes one at a time.
int utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}
} // namespace

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    return !dec.hasError();
}

namespace {
// Runs `in` through the converter. A sequence it cannot convert is passed
// over (a whole UTF-8 character when the input is UTF-8, else one byte) and
// `replacement` written instead; *invalid is then set.
QByteArray convert(iconv_t cd, QByteArray in, bool utf8Input, QByteArrayView replacement,
                   bool* invalid) {
    QByteArray out;
    char buf[4096];
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        if (r == size_t(-1)) {
            // E2BIG only means buf filled up, and what was converted is already appended, so the
            // loop simply calls again. Any other error leaves src on the offending sequence, which
            // is then stepped over.
            if (errno == E2BIG)
                continue;
            size_t len =
                utf8Input ? size_t(utf8SequenceLength(static_cast<unsigned char>(*src))) : 1;
            // Clamped so that a sequence cut short at the end of the input cannot step past it.
            len = std::min(len, srcLeft);
            src += len;
            srcLeft -= len;
            out.append(replacement);
            if (invalid)
                *invalid = true;
        }
    }
    // The closing shift sequence of a stateful encoding.
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, int(dst - buf));
    // convert closes the descriptor it was given, so a caller must not use cd after this call.
    iconv_close(cd);
    return out;
}
} // namespace

QByteArray encode(const QString& text, const QByteArray& codec) {
    return encode(text, codec, nullptr);
}

QByteArray encode(const QString& text, const QByteArray& codec, bool* lossy) {
    QByteArray in = text.toUtf8();
    if (isUtf8Name(codec))
        return in;
    // Without a converter the UTF-8 bytes come back unchanged and *lossy is left untouched.
    iconv_t cd = iconv_open(codec.constData(), "UTF-8");
    if (cd == iconv_t(-1))
        return in;
    // Not representable (or broken input): one replacement character.
    return convert(cd, std::move(in), true, "?", lossy);
}

QString firstUnencodable(const QString& text, const QByteArray& codec) {
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character: "a😀" is tested as "a", then as the two-unit
        // pair.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString character = text.mid(i, length);
        bool lossy = false;
        encode(character, codec, &lossy);
        if (lossy)
            return character;
        i += length;
    }
    return QString();
}

QString decode(const QByteArray& bytes, const QByteArray& codec, bool* ok) {
    if (ok)
        *ok = true;
    if (isUtf8Name(codec)) {
        if (ok)
            *ok = isValidUtf8(bytes);
        return QString::fromUtf8(bytes);
    }
    iconv_t cd = iconv_open("UTF-8", codec.constData());
    if (cd == iconv_t(-1)) {
        if (ok)
            *ok = false;
        // An unknown codec name sets *ok to false even when the bytes themselves are fine.
        return QString::fromLocal8Bit(bytes);
    }
    bool invalid = false;
    const QByteArray out = convert(cd, bytes, false, "\xEF\xBF\xBD" /* U+FFFD */, &invalid);
    if (ok && invalid)
        *ok = false;
    return QString::fromUtf8(out);
}

QByteArray systemCodec() {
    const char* cs = nl_langinfo(CODESET);
    // The plain C locale reports the ASCII name; that name, or no answer at all, is taken as
    // UTF-8.
    if (!cs || !*cs || QByteArray(cs) == "ANSI_X3.4-1968")
        return QByteArrayLiteral("UTF-8");
    return QByteArray(cs);
}

} // namespace TextCodec

#pragma once

#include <QByteArray>
#include <QString>

// Text encodings beyond UTF-8 (legacy code pages such as GBK), through iconv.
namespace TextCodec {
// Encodes `text` in `codec` ("UTF-8", "GBK", ...); a character the code page
// cannot hold becomes '?', as the legacy conversion does.
QByteArray encode(const QString& text, const QByteArray& codec);
// The same; sets *lossy when a character became '?'.
QByteArray encode(const QString& text, const QByteArray& codec, bool* lossy);
// The first character of `text` (a whole surrogate pair) that `codec` cannot
// hold; empty when it holds them all.
QString firstUnencodable(const QString& text, const QByteArray& codec);
// Decodes `bytes`; sets *ok to false when they are not valid in `codec`.
QString decode(const QByteArray& bytes, const QByteArray& codec, bool* ok = nullptr);
bool isValidUtf8(const QByteArray& bytes);
// The code page of the user's locale (nl_langinfo), e.g. "UTF-8" or "GBK".
QByteArray systemCodec();
} // namespace TextCodec

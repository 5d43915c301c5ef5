#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The building blocks of the verifiable draw: every text that is hashed and
// every hash, exactly as the published scheme defines them, so the program
// and an independent checker compute the same bytes. Hex is lowercase; texts
// are UTF-8.
namespace VerifyScheme {

// A participant as the roster lists it. A group may be empty; tickets are
// the effective count (1 where the data has none).
struct RosterEntry {
    QString title;
    QString group;
    int tickets = 1;
};

// A prize as the prize text lists it. The figures are the texts the data
// file holds; the groups are the names a prize allows and excludes.
struct PrizeEntry {
    qint64 id = 0;
    QString sort;
    QString title;
    QString allNum;
    QString perNum;
    QStringList allowed;
    QStringList excluded;
};

constexpr int kMaxTickets = 1000;
constexpr int kSecretBytes = 32;

// Backslash, tab, line feed and carriage return written as two characters.
QByteArray esc(const QByteArray& utf8);
QByteArray esc(const QString& text);
// The inverse of esc; none for a text esc never produces (a lone backslash,
// an unknown escape, a raw tab or line break).
std::optional<QByteArray> unesc(const QByteArray& escaped);

QByteArray sha256Hex(const QByteArray& data);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);

// "quorva-roster 1", then one line per participant sorted by bytes.
QByteArray rosterLine(const RosterEntry& entry);
QByteArray rosterText(const QList<RosterEntry>& entries);

// "quorva-prizes 1", the norepeat line, then one line per prize in id order.
QByteArray prizeLine(const PrizeEntry& prize);
QByteArray prizeText(const QList<PrizeEntry>& prizes, bool noRepeat);

// A fresh secret from the operating system's generator.
QByteArray newSecret();
QByteArray commitOf(const QByteArray& secret);
QByteArray card(const QByteArray& rosterHash, const QByteArray& prizesHash,
                const QByteArray& commit);
// The first 16 hex digits of the card in groups of four, joined by '-'.
QString shortCode(const QByteArray& card);
// What the QR code of the commitment window carries.
QByteArray cardCodeText(const QByteArray& card, const QByteArray& rosterHash,
                        const QByteArray& prizesHash, const QByteArray& commit);
// The audience's number as it counts: blanks at both ends removed.
QString normalizedEntropy(const QString& entered);

QByteArray seed(const QByteArray& secret, const QByteArray& card, const QString& entropy);
QByteArray drawKey(const QByteArray& seed, qint64 n);
// The smallest HMAC(drawKey, escTitle TAB i) for i = 1 .. tickets (raw bytes).
QByteArray score(const QByteArray& drawKey, const QByteArray& escapedTitle, int tickets);

// One participant of a pool: its escaped title (as in the roster line) and
// its tickets.
struct PoolEntry {
    QByteArray escapedTitle;
    int tickets = 1;
};

// The indexes into `pool` of the first `count` participants in ascending
// score (ties by the bytes of the title), in that order.
QList<qsizetype> winners(const QByteArray& drawKey, const QList<PoolEntry>& pool, qsizetype count);

} // namespace VerifyScheme

/*
 * Builds the canonical texts and hashes of the verifiable draw and picks winners from them. Names
 * are escaped so that tab and line breaks can act as separators; roster lines are sorted by bytes
 * and prize lines by id, so the input order never changes a hash. A secret, a card hash over the
 * roster, prize and commit hashes, and the audience's entropy give a seed. Each draw number then
 * gives a draw key, and every participant's score is the smallest HMAC over its tickets. `winners`
 * sorts by score, tie-broken on the raw title, and splits large pools across threads.
 */
#include "core/verify/VerifyScheme.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace VerifyScheme {

namespace {

// Escapes each group name and sorts the results by bytes before joining with '|', so the same set
// of groups in any order gives the same text. '|' itself is not escaped.
QByteArray sortedJoined(const QStringList& groups) {
    QList<QByteArray> names;
    names.reserve(groups.size());
    for (const QString& g : groups)
        names << esc(g);
    std::sort(names.begin(), names.end());
    return names.join('|');
}

} // namespace

QByteArray esc(const QByteArray& utf8) {
    QByteArray out;
    out.reserve(utf8.size());
    // Only four bytes are rewritten; every other byte, including multi-byte UTF-8, passes through
    // unchanged, so the output is at least as long as the input.
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray esc(const QString& text) {
    return esc(text.toUtf8());
}

std::optional<QByteArray> unesc(const QByteArray& escaped) {
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        // A raw tab or line break never appears in `esc` output, so one here means the text is not
        // escaped.
        if (c == '\t' || c == '\n' || c == '\r')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A trailing lone backslash is rejected.
        if (++i == escaped.size())
            return std::nullopt;
        switch (escaped[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

QByteArray sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Fields are separated by tabs; tickets are written as a decimal number. Example: title "A", empty
// group, 2 tickets gives "A\t\t2".
QByteArray rosterLine(const RosterEntry& entry) {
    return esc(entry.title) + '\t' + esc(entry.group) + '\t' + QByteArray::number(entry.tickets);
}

QByteArray rosterText(const QList<RosterEntry>& entries) {
    std::vector<QByteArray> lines;
    lines.reserve(size_t(entries.size()));
    // The 16 starts the size at the length of the header line, and each line then adds its length
    // plus one newline.
    qsizetype bytes = 16;
    for (const RosterEntry& e : entries) {
        lines.push_back(rosterLine(e));
        bytes += lines.back().size() + 1;
    }
    // Sorting the finished lines makes the text independent of the roster's order.
    std::sort(lines.begin(), lines.end());
    QByteArray out;
    out.reserve(bytes);
    out += "quorva-roster 1\n";
    for (const QByteArray& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

QByteArray prizeLine(const PrizeEntry& prize) {
    return QByteArray::number(prize.id) + '\t' + esc(prize.sort) + '\t' + esc(prize.title) + '\t' +
           esc(prize.allNum) + '\t' + esc(prize.perNum) + '\t' + sortedJoined(prize.allowed) +
           '\t' + sortedJoined(prize.excluded);
}

// Sorts a copy by id, so the caller's list keeps its order.
QByteArray prizeText(const QList<PrizeEntry>& prizes, bool noRepeat) {
    QList<PrizeEntry> byId = prizes;
    std::sort(byId.begin(), byId.end(),
              [](const PrizeEntry& a, const PrizeEntry& b) { return a.id < b.id; });
    QByteArray out = "quorva-prizes 1\n";
    out += noRepeat ? "norepeat=1\n" : "norepeat=0\n";
    for (const PrizeEntry& p : byId)
        out += prizeLine(p) + '\n';
    return out;
}

QByteArray newSecret() {
    // 32 bytes are filled as eight 32-bit words from the system generator.
    std::array<quint32, kSecretBytes / 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), kSecretBytes);
}

QByteArray commitOf(const QByteArray& secret) {
    return sha256Hex(secret);
}

// Hashes a versioned text with one hash per line, each line ending in a newline.
QByteArray card(const QByteArray& rosterHash, const QByteArray& prizesHash,
                const QByteArray& commit) {
    return sha256Hex("quorva-card 1\n" + rosterHash + '\n' + prizesHash + '\n' + commit + '\n');
}

// Example: a card starting "0123456789abcdef" gives "0123-4567-89ab-cdef"; a card shorter than 16
// characters gives fewer or shorter groups.
QString shortCode(const QByteArray& card) {
    const QString digits = QString::fromLatin1(card.left(16));
    QStringList groups;
    for (qsizetype i = 0; i < digits.size(); i += 4)
        groups << digits.mid(i, 4);
    return groups.join('-');
}

QByteArray cardCodeText(const QByteArray& card, const QByteArray& rosterHash,
                        const QByteArray& prizesHash, const QByteArray& commit) {
    return "quorva-card 1 " + card + ' ' + rosterHash + ' ' + prizesHash + ' ' + commit;
}

QString normalizedEntropy(const QString& entered) {
    return entered.trimmed();
}

// The card and the trimmed entropy are separated by a newline and keyed with the secret.
QByteArray seed(const QByteArray& secret, const QByteArray& card, const QString& entropy) {
    return hmacSha256(secret, card + '\n' + entropy.toUtf8());
}

// The draw number is keyed as its decimal text, so each draw gets its own key from one seed.
QByteArray drawKey(const QByteArray& seed, qint64 n) {
    return hmacSha256(seed, QByteArray::number(n));
}

namespace {

// HMAC-SHA256 with one key for every participant of a draw: the padded key
// blocks are made once, and the digests are read in place.
class Scorer {
public:
    // Standard HMAC setup: a key longer than the 64-byte block is hashed first, then zero-padded
    // to 64 bytes and XORed with the inner and outer pad constants.
    explicit Scorer(const QByteArray& key) {
        constexpr int kBlock = 64;
        QByteArray k = key.size() > kBlock ? QCryptographicHash::hash(key, kAlgorithm) : key;
        k.append(kBlock - k.size(), '\0');
        m_innerPad.resize(kBlock);
        m_outerPad.resize(kBlock);
        for (int i = 0; i < kBlock; ++i) {
            m_innerPad[i] = char(k[i] ^ 0x36);
            m_outerPad[i] = char(k[i] ^ 0x5c);
        }
    }

    // Writes the smallest of the ticket digests into `best` (32 bytes).
    void score(const QByteArray& escapedTitle, int tickets, char* best) {
        char number[16];
        // A ticket count of zero or less is scored as one ticket. Example: 3 tickets hash
        // "title\t1", "title\t2" and "title\t3", and the smallest of the three digests is kept.
        for (int i = 1; i <= std::max(tickets, 1); ++i) {
            const int digits = std::snprintf(number, sizeof number, "\t%d", i);
            m_inner.reset();
            m_inner.addData(m_innerPad);
            m_inner.addData(escapedTitle);
            m_inner.addData(QByteArrayView(number, digits));
            m_outer.reset();
            m_outer.addData(m_outerPad);
            m_outer.addData(m_inner.resultView());
            const QByteArrayView s = m_outer.resultView();
            // The first ticket always writes `best`, so its earlier contents never matter.
            if (i == 1 || std::memcmp(s.data(), best, kScoreBytes) < 0)
                std::memcpy(best, s.data(), kScoreBytes);
        }
    }

    static constexpr size_t kScoreBytes = 32;

private:
    static constexpr QCryptographicHash::Algorithm kAlgorithm = QCryptographicHash::Sha256;
    QByteArray m_innerPad;
    QByteArray m_outerPad;
    QCryptographicHash m_inner{kAlgorithm};
    QCryptographicHash m_outer{kAlgorithm};
};

// The title's own bytes, for the rare tie of two scores.
QByteArray rawTitle(const QByteArray& escapedTitle) {
    // Falls back to the escaped bytes when they do not unescape.
    return unesc(escapedTitle).value_or(escapedTitle);
}

} // namespace

QByteArray score(const QByteArray& drawKey, const QByteArray& escapedTitle, int tickets) {
    QByteArray out(int(Scorer::kScoreBytes), '\0');
    Scorer(drawKey).score(escapedTitle, tickets, out.data());
    return out;
}

// Scores every entry, then partially sorts the indexes so only the first `count` are ordered;
// `count` is clamped to 0 through the pool size.
QList<qsizetype> winners(const QByteArray& drawKey, const QList<PoolEntry>& pool, qsizetype count) {
    constexpr size_t kScore = Scorer::kScoreBytes;
    std::vector<char> scores(size_t(pool.size()) * kScore);
    // A large pool is scored on every core: each part has its own scorer and
    // its own slice of the scores.
    const auto scorePart = [&](qsizetype from, qsizetype to) {
        Scorer scorer(drawKey);
        for (qsizetype i = from; i < to; ++i)
            scorer.score(pool[i].escapedTitle, pool[i].tickets, scores.data() + size_t(i) * kScore);
    };
    constexpr qsizetype kPerThread = 50000;
    // One part per 50000 entries, at least 1 and at most the ideal thread count. Example: 120000
    // entries on 8 cores give 2 parts, 0–60000 on this thread and 60000–120000 on one worker.
    const qsizetype parts = std::clamp<qsizetype>(pool.size() / kPerThread, 1,
                                                  std::max(1, QThread::idealThreadCount()));
    std::vector<std::thread> threads;
    for (qsizetype p = 1; p < parts; ++p)
        threads.emplace_back(scorePart, pool.size() * p / parts, pool.size() * (p + 1) / parts);
    // This thread scores part 0 while the workers run; all workers are joined before any score is
    // read.
    scorePart(0, pool.size() / parts);
    for (std::thread& t : threads)
        t.join();
    std::vector<qsizetype> order(size_t(pool.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    const auto less = [&](qsizetype a, qsizetype b) {
        const int c = std::memcmp(scores.data() + size_t(a) * kScore,
                                  scores.data() + size_t(b) * kScore, kScore);
        if (c != 0)
            return c < 0;
        // Equal scores fall back to comparing the unescaped title bytes, so the order stays fully
        // determined.
        return rawTitle(pool[a].escapedTitle) < rawTitle(pool[b].escapedTitle);
    };
    const qsizetype take = std::clamp<qsizetype>(count, 0, pool.size());
    std::partial_sort(order.begin(), order.begin() + take, order.end(), less);
    return QList<qsizetype>(order.begin(), order.begin() + take);
}

} // namespace VerifyScheme

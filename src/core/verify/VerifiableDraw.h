#pragma once

#include "core/verify/VerifyScheme.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// One event recorded after the commitment, in the order it happened.
struct ProofEvent {
    enum class Type { Draw, Void, Prize };
    Type type = Type::Draw;
    qint64 n = 0;        // draw: its number, 1, 2, 3 ...
    qint64 prizeId = 0;  // draw and void: the prize; prize deleted: its id
    int count = 0;       // draw: the round's size
    QStringList winners; // draw: the titles in the order shown
    QString title;       // void: who lost the prize
    QByteArray line;     // prize added or changed: its new line of the prize text
    bool deleted = false;

    static ProofEvent draw(qint64 n, qint64 prizeId, int count, const QStringList& winners);
    static ProofEvent voided(const QString& title, qint64 prizeId);
    static ProofEvent prizeChanged(const QByteArray& line);
    static ProofEvent prizeDeleted(qint64 prizeId);
    bool operator==(const ProofEvent&) const = default;
};

// The state of a committed draw rebuilt from its published texts alone: who
// is in the roster, which prizes there are, who has won and who was voided.
// The program draws through it and the checker replays the proof through
// it, so both compute the same pools and the same winners.
class VerifiableDraw {
public:
    // Reads the roster and prize texts; false with the reason in `error` when
    // one is not exactly in the published form.
    bool load(const QByteArray& rosterText, const QByteArray& prizeText, QString* error);
    // The two halves of load, for telling which text is wrong.
    bool loadRoster(const QByteArray& rosterText, QString* error);
    bool loadPrizes(const QByteArray& prizeText, QString* error);
    void setSeed(const QByteArray& seed) { m_seed = seed; }

    qsizetype participantCount() const { return qsizetype(m_entries.size()); }
    qsizetype prizeCount() const { return m_prizes.size(); }
    bool noRepeat() const { return m_noRepeat; }
    bool hasPrize(qint64 prizeId) const { return m_prizes.contains(prizeId); }
    // The prize's line as the state holds it; empty when there is no such prize.
    QByteArray prizeLineFor(qint64 prizeId) const { return m_prizes.value(prizeId).line; }
    QList<qint64> prizeIds() const { return m_prizes.keys(); }
    // The number the next draw gets.
    qint64 nextDrawNumber() const { return m_lastDraw + 1; }

    // Who may win prize p now: the allowed groups' participants who have not
    // won and were not voided since the commitment.
    QList<VerifyScheme::PoolEntry> pool(qint64 prizeId) const;
    qsizetype poolSize(qint64 prizeId) const;
    // Places of the prize not held by a winner; negative when its AllNum is
    // no whole number.
    int placesLeft(qint64 prizeId) const;
    // The announced round size bounded by the places left and the pool.
    int drawCount(qint64 prizeId, int announced) const;
    // The winners of the next draw for the prize (not recorded here), in the
    // order they are shown.
    QStringList drawWinners(qint64 prizeId, int count) const;

    // Records an event; an empty text when it applies, otherwise why not
    // (nothing changes then). A draw event is taken as it is written: the
    // caller compares its winners with drawWinners first.
    QString apply(const ProofEvent& event);

private:
    struct Entry {
        QByteArray escapedTitle;
        int group = 0; // index into m_groupNames
        int tickets = 1;
        bool out = false; // won or voided since the commitment
        qint64 holds = 0; // the prize held now
        bool holding = false;
    };
    struct PrizeRule {
        QByteArray line;
        int allNum = -1;
        QList<QByteArray> allowed;
        QList<QByteArray> excluded;
    };
    bool readPrizeLine(const QByteArray& line, qint64* id, PrizeRule* rule, QString* error) const;
    std::vector<char> groupsAllowed(const PrizeRule& rule) const;

    std::vector<Entry> m_entries;
    QHash<QByteArray, qsizetype> m_byTitle; // UTF-8 title -> entry
    QList<QByteArray> m_groupNames;
    QHash<qint64, PrizeRule> m_prizes;
    QHash<qint64, int> m_held;
    bool m_noRepeat = true;
    qint64 m_lastDraw = 0;
    QByteArray m_seed;
};

#pragma once

#include "core/store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A prize (award tier) as the view vb_Prize_HadNum shows it. The figures keep
// the text the database holds, so a value stored by another client is shown
// as it is; the draw reads them through the number accessors.
struct Prize {
    qint64 id = 0;
    QString idText;
    QString title;
    QString allNum;
    QString perNum;
    QString hadNum;
    QString prizeTitle;
    QString picName;
    QString sort;

    int allNumValue() const { return allNum.toInt(); }
    int perNumValue() const { return perNum.toInt(); }
    int hadNumValue() const { return hadNum.toInt(); }
};

// What the prize editor stores.
struct PrizeInput {
    QString title;
    int allNum = 0;
    int perNum = 0;
    QString prizeTitle;
    QString picName;
};

// A participant entry as the participant list shows it.
struct Participant {
    QString id;
    QString title;
    QString prizeTitle; // the title of the prize won; empty when none
};

// A prize with its winners, for the results view.
struct PrizeResult {
    QString title;
    QString allNum;
    QString prizeTitle;
    QStringList winners;
};

// What recording a round did.
struct RoundRecord {
    // A failure records nothing of the round; the error text says why.
    StatementResult result;
    // False when the prize no longer exists: nobody was recorded.
    bool prizeFound = true;
    // Places the prize had left when the round was recorded.
    int placesLeft = 0;
    // The texts recorded as winners, in the order given.
    QStringList recorded;
};

// Called now and then during long reads, so the screen can keep repainting.
using KeepAlive = std::function<void()>;

// The draw's data, typed: every operation runs its statements on the
// database file. Values go in as values, never as pre-quoted text.
namespace Store {

// Every prize in list order (ascending Sort).
QList<Prize> prizes();
// The first prize with places outstanding in the given direction ("asc",
// "desc" or empty); none when every prize has all its winners.
std::optional<Prize> nextPrize(const QString& order);
// The texts of every entry that may win (entries without a prize when
// `noRepeat`), in random order.
QStringList candidates(bool noRepeat, const KeepAlive& keepAlive = {});
// The prize with this id as the view shows it now; none when it is gone.
std::optional<Prize> prize(const QString& prizeId);
// Records the entries with these texts as winners of the prize, all in one
// transaction: the whole round or nothing. The prize's places are read inside
// that transaction, so at most the places left at that moment are recorded
// (the first texts given), and nobody when the prize is gone, whatever else
// changed the prize meanwhile.
RoundRecord recordRound(const QString& prizeId, const QStringList& titles);
// Every prize that has winners, in ascending Sort, with its winners.
QList<PrizeResult> results(const KeepAlive& keepAlive = {});

StatementResult addPrize(const PrizeInput& prize);
StatementResult updatePrize(qint64 id, const PrizeInput& prize);
StatementResult deletePrize(qint64 id);
StatementResult clearPrizeWinners(qint64 id);
StatementResult deleteAllPrizes();
StatementResult clearAllWinners();
// Swap a prize with its neighbour in the list order; the error texts of
// statements that failed (empty when all went well).
QStringList movePrizeUp(qint64 id, const QString& sort);
QStringList movePrizeDown(qint64 id, const QString& sort);

// Every entry in id order, or the winners in prize order.
QList<Participant> participants(bool winnersOnly);
// True when an entry with this text exists, ASCII letter case ignored.
bool nameExists(const QString& title);
StatementResult addName(const QString& title);
StatementResult updateName(qint64 id, const QString& title);
StatementResult deleteName(qint64 id);
StatementResult deleteAllNames();

} // namespace Store

// An id as the lists hold it (the hidden id cell); none for a row that was
// never stored or a text that is no id.
std::optional<qint64> parseId(const QString& text);

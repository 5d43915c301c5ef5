#pragma once

// What the store's operations share; used only by the Store*.cpp files.

#include "core/store/Statements.h"
#include "core/store/Store.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace StoreSupport {

QueryResult query(const QString& dbFile, const QStringList& lines);
QueryResult query(const QString& dbFile, const QStringList& lines, const QVariantList& values);
Prize prizeFrom(const QueryResult& r);

// The log's own columns: when, what, which prize, which round, which text.
extern const QString kLogInsert;
extern const QString kLogNow;
extern const QString kEventWin;
extern const QString kEventVoid;
extern const QString kEventDeleteWinner;
// A winner drawn in place of a voided one.
extern const QString kEventReplacement;

// A log row; `prizeId` and `round` are digits or empty (NULL), the prize's
// name is read as it is at that moment. A replacement's row names the voided
// winner it replaces (`replaces`).
QString logStatement(const QString& event, const QString& prizeId = QString(),
                     const QString& round = QString(), const std::optional<QString>& title = {},
                     const std::optional<QString>& replaces = {});

// The voided winners of a prize still waiting for their replacement, the
// longest waiting first: the prize's last voids, as many as are due. Read
// inside the transaction that records the replacements.
QStringList waitingVoids(Transaction& t, const QString& prizeId);
// The voided winner the `drawn`-th replacement of a round takes the place of.
inline std::optional<QString> replacedBy(const QStringList& waiting, qsizetype drawn) {
    return drawn < waiting.size() ? std::optional<QString>(waiting[drawn]) : std::nullopt;
}

// The places a prize has left, read inside the transaction that records its
// winners; nothing when the prize is gone.
std::optional<int> placesLeft(Transaction& t, const QString& prizeId);
// Begins the transaction that records a round of the prize and reads its
// places left into `out`; false when nothing can be recorded (the reason in
// out.result, or out.prizeFound false).
bool beginRound(Transaction& t, const QString& prizeId, RoundRecord& out);

// A void frees a place that is drawn again before the draw goes on.
QString replacementDueStatement(const QString& prizeId);
// `drawn` replacements of the prize are recorded.
QString replacementDrawnStatement(const QString& prizeId, int drawn);
// Group names as tb_Prize keeps them, one a line (CR LF read as well): no
// empty name, each once, in the order given.
QStringList groupList(const QString& text);
// The text kept for a list of groups; NULL for none.
QVariant groupText(const QStringList& groups);

} // namespace StoreSupport

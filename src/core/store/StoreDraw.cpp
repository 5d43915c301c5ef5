/*
 * Decides who may win and records wins, voids and deletions of winners. eligibleConditions builds
 * the shared conditions on tb_Name: no second win, no voided win, and the prize's included and
 * excluded groups, with group names bound as parameters. candidatePool, candidates and
 * hasCandidates run those conditions. recordRound, voidWinner and deleteWinner each work inside
 * one Transaction and write the draw log row in that same transaction, so a rollback removes the
 * change and its log row together. results, winner and drawLog only read.
 */
#include "core/names/Tickets.h"
#include "core/store/Schema.h"
#include "core/store/SqlText.h"
#include "core/store/Store.h"
#include "core/store/StoreSupport.h"
#include "core/support/AppError.h"

#include <limits>

using namespace StoreSupport;

namespace {

// Sets the prize on every entry whose Title equals the text exactly; the prize id is already a
// number text and the title is quoted. Several entries with the same text would all take it, and
// recordRound counts them through changes().
QString winnerStatement(const QString& prizeId, const QString& title) {
    return joinSqlLines({QStringLiteral(" update tb_Name "),
                         QStringLiteral(" set PrizeID = ") + prizeId,
                         QStringLiteral(" where Title =") + quoteSql(title)});
}

// The draw log's row for a win taken back (void, deletion), read before the
// change: the text, the prize and the round of the win. Nothing when the
// entry does not hold that prize.
QString takenBackStatement(const QString& event, const QString& nameId, const QString& prizeId) {
    // The insert selects from tb_Name, so it adds a row only while entry nameId holds prizeId. The
    // round is taken from the latest win row for the same prize and text, and the prize name comes
    // through a left join, NULL when the prize is gone. It must run before PrizeID is cleared, or
    // it finds nothing.
    return joinSqlLines(
        {kLogInsert,
         QStringLiteral(" select ") + kLogNow + QStringLiteral(", ") + quoteSql(event) +
             QStringLiteral(", n.PrizeID, p.Title, "),
         QStringLiteral(" (select l.Round from tb_DrawLog l where l.Event = ") +
             quoteSql(kEventWin) +
             QStringLiteral(" and l.PrizeID = n.PrizeID and l.Title = n.Title order by l.id "
                            "desc limit 1), n.Title "),
         QStringLiteral(" from tb_Name n left join tb_Prize p on p.id = n.PrizeID "),
         QStringLiteral(" where n.id =") + nameId + QStringLiteral(" and n.PrizeID =") + prizeId});
}

} // namespace

// For example, with noRepeat, a void mark and a prize for groups A and B that excludes C, the
// result is "(PrizeID is null or PrizeID = '')", "VoidPrizeID is null", "GroupName in (?, ?)" and
// "(GroupName is null or GroupName not in (?))". The values A, B, C are appended in the order of
// the ? marks.
QStringList Store::eligibleConditions(bool noRepeat, const Prize* prize,
                                      QVariantList* values) const {
    const DatabaseExtras extras = databaseExtras(m_file);
    QStringList where;
    if (noRepeat)
        where << QStringLiteral("(PrizeID is null or PrizeID = '')");
    if (extras.voidMark)
        where << QStringLiteral("VoidPrizeID is null");
    // A null prize adds no group conditions; callers that need none pass Prize{}, whose lists are
    // empty.
    if (!prize)
        return where;
    auto placeholders = [values](const QStringList& groups) {
        QStringList marks;
        for (const QString& g : groups) {
            marks << QStringLiteral("?");
            *values << g;
        }
        return marks.join(QStringLiteral(", "));
    };
    // Without the group columns, a prize for groups gets the always-false "0", so nobody may win
    // it. An exclusion is simply dropped, since nobody belongs to any group.
    if (!prize->groups.isEmpty()) {
        if (extras.nameDetails)
            where << QStringLiteral("GroupName in (") + placeholders(prize->groups) +
                         QLatin1Char(')');
        else
            where << QStringLiteral("0"); // nobody belongs to a group
    }
    // Entries without a group are kept explicitly, because NULL not in (...) is NULL in SQL and
    // would drop them.
    if (!prize->excludedGroups.isEmpty() && extras.nameDetails)
        where << QStringLiteral("(GroupName is null or GroupName not in (") +
                     placeholders(prize->excludedGroups) + QStringLiteral("))");
    return where;
}

// Prize{} has no groups, so only the repeat and void conditions apply.
QStringList Store::candidates(bool noRepeat, const KeepAlive& keepAlive) const {
    return candidatePool(noRepeat, Prize{}, keepAlive).titles;
}

bool Store::hasCandidates(bool noRepeat, const Prize& prize) const {
    QVariantList values;
    QStringList where = eligibleConditions(noRepeat, &prize, &values);
    where << QStringLiteral("Title is not null");
    return !query(m_file,
                  {QStringLiteral(" select 1 "), QStringLiteral(" from tb_Name "),
                   QStringLiteral(" where ") + where.join(QStringLiteral(" and ")),
                   QStringLiteral(" limit 1 ")},
                  values)
                .atEnd();
}

CandidatePool Store::candidatePool(bool noRepeat, const Prize& prize,
                                   const KeepAlive& keepAlive) const {
    // Only the texts, in the engine's own order: the picker chooses at random,
    // so shuffling the pool as well would only cost time.
    QVariantList values;
    const QStringList where = eligibleConditions(noRepeat, &prize, &values);
    // A count of 1 comes as NULL, which costs next to nothing to read.
    const bool tickets = hasNameDetails();
    const QString columns =
        tickets ? QStringLiteral(" select rowid, Title, nullif(Tickets, 1) as Tickets ")
                : QStringLiteral(" select rowid, Title ");
    // Read in pieces along the row ids, so that a pool of a million names
    // keeps the screen alive in between instead of freezing it while the
    // engine reads them all. Every row is read once, whatever runs between.
    constexpr int kPiece = 50000;
    CandidatePool out;
    // Starting below every rowid, each piece resumes after the last rowid read, since rows come in
    // rowid order.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QStringList piece = where;
        piece << QStringLiteral("rowid > ") + QString::number(after);
        // Along the table itself: with the index on PrizeID the engine would
        // sort every remaining row again for each piece.
        QueryResult r = query(m_file,
                              {columns, QStringLiteral(" from tb_Name not indexed "),
                               QStringLiteral(" where ") + piece.join(QStringLiteral(" and ")),
                               QStringLiteral(" order by rowid limit ") + QString::number(kPiece)},
                              values);
        const int rows = r.rowCount();
        for (; !r.atEnd(); r.next()) {
            after = r.fieldAsInteger(); // the row id, the first column
            // An entry without a text (NULL, stored by another client) cannot
            // be named as a winner, since a win is recorded by its text: it
            // stays out of the pool.
            const QVariant& title = r.value(1);
            if (title.isNull())
                continue;
            // A Title whose value is not held as a string is read through fieldAsString instead.
            const QString text = title.typeId() == QMetaType::QString
                                     ? title.toString()
                                     : r.fieldAsString(QStringLiteral("Title"));
            int count = 1;
            if (tickets && !r.value(2).isNull()) {
                bool valid = true;
                // A NULL here is a count of 1 (nullif). Tickets::fromStored flags an unusable
                // value: the pool keeps its text for at most 20 such entries but counts every one.
                count = Tickets::fromStored(r.value(2), &valid);
                if (!valid) {
                    if (out.unusableTickets.size() < CandidatePool::kMaxUnusableTickets)
                        out.unusableTickets << CandidatePool::UnusableTickets{
                            text, r.fieldAsString(QStringLiteral("Tickets"))};
                    ++out.unusableTicketCount;
                }
                // The counts are kept only once one differs from 1.
                if (count != 1 && out.tickets.empty())
                    out.tickets.assign(size_t(out.titles.size()), 1);
            }
            out.titles << text;
            if (!out.tickets.empty())
                out.tickets.push_back(count);
        }
        if (keepAlive)
            keepAlive();
        // A short piece means the table ran out; a piece of exactly 50000 costs one more, empty,
        // query.
        if (rows < kPiece)
            return out;
    }
}

RoundRecord Store::recordRound(qint64 prizeId, const QStringList& titles, qint64 round,
                               bool replacement) {
    RoundRecord out;
    const QString prize = QString::number(prizeId);
    try {
        const DatabaseExtras extras = databaseExtras(m_file);
        const bool log = extras.drawLog;
        Transaction t(m_file);
        // When beginRound returns false, out is returned as beginRound left it and nothing is
        // recorded.
        if (!beginRound(t, prize, out))
            return out;
        // The waiting voids are read only for a replacement round whose log has the Replaces
        // column; replacedBy gets them with the number recorded so far.
        const QStringList replaced =
            replacement && extras.logReplaces ? waitingVoids(t, prize) : QStringList();
        // open counts down by the rows each update changed. With 3 places and texts A, B, C, D
        // where B matches no entry, A takes a place, B goes to missing, C and D take the other
        // two, and nothing after them is tried.
        int open = out.placesLeft;
        for (const QString& title : titles) {
            if (open <= 0)
                break;
            out.result = t.exec(winnerStatement(prize, title));
            const int changed = out.result ? t.changes() : 0;
            // Each win has its row in the draw log, in the same transaction;
            // an entry removed meanwhile is recorded nowhere and gets none.
            if (out.result && log && changed > 0)
                out.result = t.exec(
                    replacement ? logStatement(kEventReplacement, prize, QString(), title,
                                               replacedBy(replaced, out.recorded.size()))
                                : logStatement(kEventWin, prize, QString::number(round), title));
            if (!out.result) {
                out.recorded.clear();
                out.missing.clear();
                return out; // the transaction rolls back as it goes
            }
            if (changed > 0) {
                out.recorded << title;
                open -= changed;
            } else {
                out.missing << title;
            }
        }
        // Takes the number of winners recorded off this prize's replacements due, inside the same
        // transaction.
        if (replacement && !out.recorded.isEmpty())
            out.result = t.exec(replacementDrawnStatement(prize, int(out.recorded.size())));
        if (out.result)
            out.result = t.commit();
    } catch (const AppError& e) {
        out.result = StatementResult{false, e.message()};
    }
    // Any failure, a failed commit or a thrown AppError included, reports no recorded or missing
    // texts, matching the rollback.
    if (!out.result) {
        out.recorded.clear();
        out.missing.clear();
    }
    return out;
}

// One query reads the winners of each prize, and prizes without winners are dropped. keepAlive
// runs before each prize and each winner row.
QList<PrizeResult> Store::results(const KeepAlive& keepAlive) const {
    QueryResult prizes = query(m_file, {QStringLiteral(" select id, Title, AllNum, PrizeTitle "),
                                        QStringLiteral(" from vb_Prize_HadNum "),
                                        QStringLiteral(" order by Sort asc ")});
    QList<PrizeResult> out;
    for (; !prizes.atEnd(); prizes.next()) {
        if (keepAlive)
            keepAlive();
        PrizeResult p;
        const QString id = prizes.fieldAsString(QStringLiteral("id"));
        p.id = id.toLongLong();
        p.title = prizes.fieldAsString(QStringLiteral("Title"));
        p.allNum = prizes.fieldAsString(QStringLiteral("AllNum"));
        p.prizeTitle = prizes.fieldAsString(QStringLiteral("PrizeTitle"));
        QueryResult winners =
            query(m_file, {QStringLiteral(" select Title "), QStringLiteral(" from tb_Name "),
                           QStringLiteral(" where PrizeID =") + id});
        for (; !winners.atEnd(); winners.next()) {
            if (keepAlive)
                keepAlive();
            p.winners << winners.fieldAsString(QStringLiteral("Title"));
        }
        if (!p.winners.isEmpty())
            out << p;
    }
    return out;
}

// An unknown id, or an entry without a prize, gives none; PrizeTitle is empty when the prize row
// is gone, through the left join.
std::optional<Winner> Store::winner(qint64 nameId) const {
    QueryResult r = query(
        m_file, {QStringLiteral(" select n.Title as NameTitle, n.PrizeID, p.Title as PrizeTitle "),
                 QStringLiteral(" from tb_Name n "),
                 QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id "),
                 QStringLiteral(" where n.id =") + QString::number(nameId)});
    if (r.atEnd())
        return std::nullopt;
    const std::optional<qint64> prize = parseId(r.fieldAsString(QStringLiteral("PrizeID")));
    if (!prize)
        return std::nullopt; // NULL or empty text: no win
    return Winner{r.fieldAsString(QStringLiteral("NameTitle")), *prize,
                  r.fieldAsString(QStringLiteral("PrizeTitle"))};
}

VoidOutcome Store::voidWinner(qint64 nameId, qint64 prizeId, QString* error) {
    // In a verifiable draw every void is an event of its proof, kept with it.
    if (commitmentOpen())
        return voidVerifiableWinner(nameId, prizeId, error);
    const DatabaseExtras extras = databaseExtras(m_file);
    // Without the VoidPrizeID column there is nowhere to keep the mark, so nothing is attempted.
    if (!extras.voidMark)
        return VoidOutcome::Unavailable;
    const QString id = QString::number(nameId);
    const QString prize = QString::number(prizeId);
    Transaction t(m_file);
    auto failed = [error](const StatementResult& r) {
        if (error)
            *error = r.error;
        return VoidOutcome::Failed;
    };
    StatementResult r = t.begin();
    if (!r)
        return failed(r);
    // The log row comes first, because takenBackStatement reads the win from the entry that the
    // update then clears.
    if (extras.drawLog) {
        r = t.exec(takenBackStatement(kEventVoid, id, prize));
        if (!r)
            return failed(r);
    }
    // SQLite evaluates every right-hand side against the old row, so VoidPrizeID takes the prize
    // before PrizeID becomes null. The PrizeID condition limits the update to a win that is still
    // current.
    r = t.exec(joinSqlLines({QStringLiteral(" update tb_Name "),
                             QStringLiteral(" set VoidPrizeID = PrizeID, PrizeID = null "),
                             QStringLiteral(" where id =") + id,
                             QStringLiteral(" and PrizeID =") + prize}));
    if (!r)
        return failed(r);
    if (t.changes() == 0)
        return VoidOutcome::NotAWinner; // the log row goes with the rollback
    // The freed place is marked as due for a replacement only when the database supports
    // replacements.
    if (extras.replacements) {
        r = t.exec(replacementDueStatement(prize));
        if (!r)
            return failed(r);
    }
    r = t.commit();
    if (!r)
        return failed(r);
    return VoidOutcome::Voided;
}

QList<DrawLogEntry> Store::drawLog() const {
    QList<DrawLogEntry> out;
    if (!hasDrawLog())
        return out;
    // The Replaces column is selected only when the log has it; otherwise every entry's replaces
    // stays empty.
    const bool replaces = databaseExtras(m_file).logReplaces;
    QueryResult r =
        query(m_file, {QStringLiteral(" select LogTime, Event, PrizeID, PrizeName, Round, Title") +
                           (replaces ? QStringLiteral(", Replaces ") : QStringLiteral(" ")),
                       QStringLiteral(" from tb_DrawLog "), QStringLiteral(" order by id asc ")});
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << DrawLogEntry{r.fieldAsString(QStringLiteral("LogTime")),
                            r.fieldAsString(QStringLiteral("Event")),
                            r.fieldAsString(QStringLiteral("PrizeID")),
                            r.fieldAsString(QStringLiteral("PrizeName")),
                            r.fieldAsString(QStringLiteral("Round")),
                            r.fieldAsString(QStringLiteral("Title")),
                            replaces ? r.fieldAsString(QStringLiteral("Replaces")) : QString()};
    return out;
}

StatementResult Store::deleteWinner(qint64 nameId, qint64 prizeId) {
    const QString id = QString::number(nameId);
    try {
        // The log row is written before the delete, as for a void. When the entry no longer holds
        // prizeId, the insert adds nothing, yet the entry is still deleted.
        const bool log = hasDrawLog();
        Transaction t(m_file);
        StatementResult r = t.begin();
        if (r && log)
            r = t.exec(takenBackStatement(kEventDeleteWinner, id, QString::number(prizeId)));
        if (r)
            r = t.exec(joinSqlLines(
                {QStringLiteral(" delete from tb_Name "), QStringLiteral(" where id =") + id}));
        if (!r)
            return r; // the transaction rolls back as it goes
        return t.commit();
    } catch (const AppError& e) {
        return StatementResult{false, e.message()};
    }
}

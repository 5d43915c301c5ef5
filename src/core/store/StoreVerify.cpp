/*
 * Keeps the state of a verifiable draw in the SQLite data file: a single commitment row (id 1) in
 * tb_VerifyCommit and an ordered list of proof events in tb_VerifyEvent. beginCommitment writes
 * the commitment and adds triggers that abort any insert, delete or roster-column update on
 * tb_Name. confirmCommitment then sets the entropy once. recordVerifiableRound,
 * voidVerifiableWinner and recordVerifyEvent change winners and append the matching event in one
 * transaction. openCommitment rebuilds the proof from these rows, and endCommitment clears both
 * tables and drops the triggers.
 */
#include "core/store/Schema.h"
#include "core/store/SqlText.h"
#include "core/store/Store.h"
#include "core/store/StoreSupport.h"
#include "core/support/AppError.h"

using namespace StoreSupport;

namespace {

// Event names written through logStatement, and only when the draw log exists: one on begin, one
// on confirm, one on end, and one for each prize event.
const QString kEventCommitment = QStringLiteral("公证抽奖承诺");
const QString kEventConfirmed = QStringLiteral("公证抽奖锁定");
const QString kEventPublished = QStringLiteral("公布抽奖证明");
const QString kEventVerify = QStringLiteral("公证抽奖事件");
// Raised by the lock triggers and also set by recordVerifiableRound when a named winner cannot be
// recorded, so both cases show the user the same message.
const QString kLocked = QStringLiteral("公证抽奖进行中，名单已锁定");

// A ticket count as the draw counts it: a whole number from 1 to the most
// allowed, anything else (NULL included) one.
int ticketsFrom(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // For example, " 3 " gives 3, while "0", "abc", an empty text or a number above kMaxTickets
    // each give 1.
    return ok && n >= 1 && n <= VerifyScheme::kMaxTickets ? n : 1;
}

// Decimal text for ids and counts that are spliced into SQL without quoting.
QString digits(qint64 n) {
    return QString::number(n);
}

// While a commitment is open the participants are locked, whichever program
// tries to change them. The triggers exist only then: a trigger on every
// insert would slow down every import of a list.
const char* const kLockTriggers[] = {"tr_Name_LockedInsert", "tr_Name_LockedDelete",
                                     "tr_Name_LockedTitle"};
// Paired by index with kLockTriggers. Only the update event holds the %1 that lockStatements fills
// with the column list.
const char* const kLockEvents[] = {"BEFORE INSERT ON tb_Name", "BEFORE DELETE ON tb_Name",
                                   "BEFORE UPDATE OF %1 ON tb_Name"};

// `lockedColumns`: the columns of tb_Name the roster is made of.
QStringList lockStatements(const QString& lockedColumns) {
    QStringList out;
    // Three is the size of both arrays. replace() leaves the two events without %1 unchanged. For
    // the columns "Title, Tickets" the third event becomes "BEFORE UPDATE OF Title, Tickets ON
    // tb_Name". IF NOT EXISTS makes a repeated call harmless.
    for (int i = 0; i < 3; ++i)
        out << QStringLiteral(
                   "CREATE TRIGGER IF NOT EXISTS %1 %2 BEGIN SELECT RAISE(ABORT, %3); END")
                   .arg(QLatin1String(kLockTriggers[i]),
                        QString::fromLatin1(kLockEvents[i])
                            .replace(QStringLiteral("%1"), lockedColumns),
                        quoteSql(kLocked));
    return out;
}

// IF EXISTS lets this run, without error, even when no commitment ever created the triggers.
QStringList unlockStatements() {
    QStringList out;
    for (const char* name : kLockTriggers)
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name));
    return out;
}

} // namespace

namespace {

// Asked through a statement rather than the table_info pragma, which may
// answer from a schema this connection read before another client changed it.
bool tableHasColumn(const QString& dbFile, const QString& table, const QString& column) {
    // "limit 0" returns no rows but still reports the column names. The comparison ignores case,
    // as SQLite column names do.
    const QueryResult r =
        query(dbFile, {QStringLiteral(" select * from ") + table + QStringLiteral(" limit 0 ")});
    for (const QString& name : r.columnNames())
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True only when both verify tables exist. With one or none the count is below 2, and every verify
// operation then treats the file as having no commitment.
bool hasVerifyTables(const QString& dbFile) {
    QueryResult r = query(dbFile, {QStringLiteral(" select count(*) from sqlite_master "),
                                   QStringLiteral(" where type = 'table' and name in "
                                                  "('tb_VerifyCommit', 'tb_VerifyEvent') ")});
    return !r.atEnd() && r.fieldAsInteger() == 2;
}

} // namespace

// GroupName and Tickets are optional columns. When one is missing, each entry gets an empty group
// or one ticket. Rows are read in id order, and a NULL Title is left out.
QList<VerifyScheme::RosterEntry> Store::rosterEntries() const {
    const bool groups =
        tableHasColumn(m_file, QStringLiteral("tb_Name"), QStringLiteral("GroupName"));
    const bool tickets =
        tableHasColumn(m_file, QStringLiteral("tb_Name"), QStringLiteral("Tickets"));
    QueryResult r = query(
        m_file,
        {QStringLiteral(" select Title") + (groups ? QStringLiteral(", GroupName") : QString()) +
             (tickets ? QStringLiteral(", Tickets") : QString()) + QStringLiteral(" "),
         // A NULL text cannot be named as a winner: it is in no roster.
         QStringLiteral(" from tb_Name where Title is not null order by id ")});
    QList<VerifyScheme::RosterEntry> out;
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << VerifyScheme::RosterEntry{
            r.fieldAsString(QStringLiteral("Title")),
            groups ? r.fieldAsString(QStringLiteral("GroupName")) : QString(),
            tickets ? ticketsFrom(r.fieldAsString(QStringLiteral("Tickets"))) : 1};
    return out;
}

// The id is parsed as an integer, and the other fields are kept as their stored text. Groups and
// ExcludeGroups are split by groupList only when those columns exist; otherwise the entry keeps
// its default lists.
QList<VerifyScheme::PrizeEntry> Store::prizeEntries() const {
    const bool allowed =
        tableHasColumn(m_file, QStringLiteral("tb_Prize"), QStringLiteral("Groups"));
    const bool excluded =
        tableHasColumn(m_file, QStringLiteral("tb_Prize"), QStringLiteral("ExcludeGroups"));
    QueryResult r = query(m_file, {QStringLiteral(" select id, Sort, Title, AllNum, PerNum") +
                                       (allowed ? QStringLiteral(", Groups") : QString()) +
                                       (excluded ? QStringLiteral(", ExcludeGroups") : QString()) +
                                       QStringLiteral(" "),
                                   QStringLiteral(" from tb_Prize order by id ")});
    QList<VerifyScheme::PrizeEntry> out;
    for (; !r.atEnd(); r.next()) {
        VerifyScheme::PrizeEntry p;
        p.id = r.fieldAsString(QStringLiteral("id")).toLongLong();
        p.sort = r.fieldAsString(QStringLiteral("Sort"));
        p.title = r.fieldAsString(QStringLiteral("Title"));
        p.allNum = r.fieldAsString(QStringLiteral("AllNum"));
        p.perNum = r.fieldAsString(QStringLiteral("PerNum"));
        if (allowed)
            p.allowed = groupList(r.fieldAsString(QStringLiteral("Groups")));
        if (excluded)
            p.excluded = groupList(r.fieldAsString(QStringLiteral("ExcludeGroups")));
        out << p;
    }
    return out;
}

// Any row in tb_VerifyCommit counts as open. A file without the verify tables never has an open
// commitment.
bool Store::commitmentOpen() const {
    if (!hasVerifyTables(m_file))
        return false;
    return !query(m_file, {QStringLiteral(" select 1 from tb_VerifyCommit ")}).atEnd();
}

qsizetype Store::verifyEventCount() const {
    if (!hasVerifyTables(m_file))
        return 0;
    QueryResult r = query(m_file, {QStringLiteral(" select count(*) from tb_VerifyEvent ")});
    // count(*) always yields a row, so the atEnd check only guards against a failed read.
    return r.atEnd() ? 0 : qsizetype(r.fieldAsInteger());
}

// A name counts as a winner when PrizeID is neither NULL nor ''. This is the same test
// recordVerifiableRound uses, inverted, to find a name that is still free.
qint64 Store::winnerCount() const {
    QueryResult r =
        query(m_file, {QStringLiteral(" select count(*) from tb_Name "),
                       QStringLiteral(" where PrizeID is not null and PrizeID <> '' ")});
    return r.atEnd() ? 0 : r.fieldAsInteger();
}

qint64 Store::voidCount() const {
    // Returns 0 without querying when voiding is unavailable.
    if (!canVoid())
        return 0;
    QueryResult r = query(m_file, {QStringLiteral(" select count(*) from tb_Name "),
                                   QStringLiteral(" where VoidPrizeID is not null ")});
    return r.atEnd() ? 0 : r.fieldAsInteger();
}

// Hash, secret and card are stored as Latin-1 text and roster and prizes as UTF-8; each is
// converted back the same way here. A DrawCount that is not a number reads as 0.
std::optional<OpenCommitment> Store::openCommitment() const {
    if (!hasVerifyTables(m_file))
        return std::nullopt;
    QueryResult r = query(m_file, {QStringLiteral(" select Secret, CommitHash, Card, Roster, "
                                                  "Prizes, Entropy, DrawCount "),
                                   QStringLiteral(" from tb_VerifyCommit where id = 1 ")});
    if (r.atEnd())
        return std::nullopt;
    OpenCommitment c;
    c.proof.secretHex = r.fieldAsString(QStringLiteral("Secret")).toLatin1();
    c.proof.commit = r.fieldAsString(QStringLiteral("CommitHash")).toLatin1();
    c.proof.card = r.fieldAsString(QStringLiteral("Card")).toLatin1();
    c.proof.roster = r.fieldAsString(QStringLiteral("Roster")).toUtf8();
    c.proof.prizes = r.fieldAsString(QStringLiteral("Prizes")).toUtf8();
    c.proof.entropy = r.fieldAsString(QStringLiteral("Entropy"));
    c.drawCount = r.fieldAsString(QStringLiteral("DrawCount")).toLongLong();
    QueryResult events =
        query(m_file, {QStringLiteral(" select Event from tb_VerifyEvent order by id ")});
    // Events are read in id order, which is the order they were inserted. A single unreadable
    // event throws AppError instead of returning a partial proof.
    for (; !events.atEnd(); events.next()) {
        QString error;
        const std::optional<ProofEvent> e =
            Proof::eventFromJson(events.fieldAsString(QStringLiteral("Event")).toUtf8(), &error);
        if (!e)
            throw AppError(QStringLiteral("公证抽奖的记录无法读取：") + error);
        c.proof.events << *e;
    }
    return c;
}

// Refuses when the verify tables are missing or a commitment is already open. Otherwise one
// transaction does four things: it clears leftover events, inserts row 1 with Entropy NULL and
// DrawCount 0, creates the lock triggers and writes the log line. confirmCommitment relies on that
// NULL Entropy.
StatementResult Store::beginCommitment(const Proof& commitment) {
    if (!hasVerifyTables(m_file))
        return StatementResult{false, missingExtrasWarning()};
    if (commitmentOpen())
        return StatementResult{false, QStringLiteral("已有未公布的抽奖承诺")};
    QStringList statements{
        QStringLiteral(" delete from tb_VerifyEvent "),
        joinSqlLines({QStringLiteral(" insert into tb_VerifyCommit(id, Secret, CommitHash, Card, "
                                     "Roster, Prizes, Entropy, DrawCount, MadeAt) "),
                      QStringLiteral(" values(1, ") +
                          quoteSql(QString::fromLatin1(commitment.secretHex)) +
                          QStringLiteral(", ") + quoteSql(QString::fromLatin1(commitment.commit)) +
                          QStringLiteral(", ") + quoteSql(QString::fromLatin1(commitment.card)) +
                          QStringLiteral(", ") + quoteSql(QString::fromUtf8(commitment.roster)) +
                          QStringLiteral(", ") + quoteSql(QString::fromUtf8(commitment.prizes)) +
                          QStringLiteral(", null, 0, ") + kLogNow + QStringLiteral(") ")})};
    // The locked columns are Title plus whichever of GroupName and Tickets exist, which are the
    // same columns rosterEntries reads.
    QString roster = QStringLiteral("Title");
    for (const QString& column : {QStringLiteral("GroupName"), QStringLiteral("Tickets")})
        if (tableHasColumn(m_file, QStringLiteral("tb_Name"), column))
            roster += QStringLiteral(", ") + column;
    statements << lockStatements(roster);
    if (hasDrawLog())
        statements << logStatement(kEventCommitment, QString(), QString(),
                                   QString::fromLatin1(commitment.card));
    return execTransaction(statements, m_file);
}

// The "Entropy is null" condition makes the entropy settable only once: a later call matches no
// row and leaves the stored value as it is.
StatementResult Store::confirmCommitment(const QString& entropy) {
    QStringList statements{joinSqlLines({QStringLiteral(" update tb_VerifyCommit "),
                                         QStringLiteral(" set Entropy =") + quoteSql(entropy),
                                         QStringLiteral(" where id = 1 and Entropy is null ")})};
    if (hasDrawLog())
        statements << logStatement(kEventConfirmed, QString(), QString(), entropy);
    return execTransaction(statements, m_file);
}

// Always inserts the event's JSON. A Draw event also sets DrawCount to its n. A Prize event is
// copied into the draw log, if there is one, as its line or as "deleted <prizeId>". Callers run
// these statements inside their own transaction or alone through recordVerifyEvent.
QStringList Store::verifyEventStatements(const ProofEvent& event) const {
    QStringList out{joinSqlLines({QStringLiteral(" insert into tb_VerifyEvent(Event) "),
                                  QStringLiteral(" values(") +
                                      quoteSql(QString::fromUtf8(Proof::eventJson(event))) +
                                      QStringLiteral(") ")})};
    if (event.type == ProofEvent::Type::Draw)
        out << joinSqlLines({QStringLiteral(" update tb_VerifyCommit "),
                             QStringLiteral(" set DrawCount =") + digits(event.n),
                             QStringLiteral(" where id = 1 ")});
    else if (event.type == ProofEvent::Type::Prize && hasDrawLog())
        out << logStatement(kEventVerify, QString(), QString(),
                            event.deleted ? QStringLiteral("deleted ") + digits(event.prizeId)
                                          : QString::fromUtf8(event.line));
    return out;
}

StatementResult Store::recordVerifyEvent(const ProofEvent& event) {
    return execTransaction(verifyEventStatements(event), m_file);
}

// Everything runs in one Transaction, and any early return happens before commit. recorded ends
// empty unless the commit succeeds, so the caller never sees winners the file does not hold.
RoundRecord Store::recordVerifiableRound(const ProofEvent& draw, bool replacement) {
    RoundRecord out;
    const QString prize = digits(draw.prizeId);
    try {
        const bool log = hasDrawLog();
        Transaction t(m_file);
        if (!beginRound(t, prize, out))
            return out;
        // The scheme's winners must fit in the places the prize has left; otherwise nothing is
        // written.
        if (draw.winners.size() > out.placesLeft) {
            out.result = StatementResult{false, QStringLiteral("奖项名额不足")};
            return out;
        }
        // Replaced names are fetched only for a replacement round whose file logs replacements.
        // Each winner is matched by position, using the count recorded so far.
        const QStringList replaced = replacement && databaseExtras(m_file).logReplaces
                                         ? waitingVoids(t, prize)
                                         : QStringList();
        // Each update touches only rows with no prize. A title that already holds a prize changes
        // 0 rows, and a title on two free rows changes 2; both are reported as missing.
        for (const QString& title : draw.winners) {
            out.result = t.exec(joinSqlLines(
                {QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = ") + prize,
                 QStringLiteral(" where Title =") + quoteSql(title),
                 QStringLiteral(" and (PrizeID is null or PrizeID = '') ")}));
            if (out.result && t.changes() != 1) {
                // The scheme named someone the data file cannot record as
                // drawn now: recording part of the round would break the proof.
                out.missing << title;
                out.result = StatementResult{false, kLocked};
            }
            if (out.result && log)
                out.result = t.exec(logStatement(replacement ? kEventReplacement : kEventWin, prize,
                                                 digits(draw.n), title,
                                                 replacedBy(replaced, out.recorded.size())));
            if (!out.result) {
                out.recorded.clear();
                return out; // rolled back
            }
            out.recorded << title;
        }
        // The round's Draw event, which also advances DrawCount, is written only after every
        // winner is recorded. A replacement round, in a file that tracks replacements, also marks
        // the replacement as drawn.
        QStringList statements = verifyEventStatements(draw);
        if (replacement && databaseExtras(m_file).replacements)
            statements << replacementDrawnStatement(prize, int(draw.winners.size()));
        for (const QString& statement : statements) {
            out.result = t.exec(statement);
            if (!out.result) {
                out.recorded.clear();
                return out;
            }
        }
        out.result = t.commit();
    } catch (const AppError& e) {
        out.result = StatementResult{false, e.message()};
    }
    // Also covers a failed commit and a caught AppError.
    if (!out.result)
        out.recorded.clear();
    return out;
}

// Returns Unavailable when voiding is unsupported, and NotAWinner when the name does not hold this
// prize or has a NULL title. error is written only on Failed, and only when it is not null.
VoidOutcome Store::voidVerifiableWinner(qint64 nameId, qint64 prizeId, QString* error) {
    if (!canVoid())
        return VoidOutcome::Unavailable;
    const QString id = digits(nameId);
    const QString prize = digits(prizeId);
    auto failed = [error](const StatementResult& r) {
        if (error)
            *error = r.error;
        return VoidOutcome::Failed;
    };
    try {
        Transaction t(m_file);
        StatementResult r = t.begin();
        if (!r)
            return failed(r);
        QueryResult who = t.query(joinSqlLines(
            {QStringLiteral(" select Title from tb_Name "),
             QStringLiteral(" where id =") + id + QStringLiteral(" and PrizeID =") + prize}));
        if (who.atEnd() || who.fieldIsNull(QStringLiteral("Title")))
            return VoidOutcome::NotAWinner;
        const QString title = who.fieldAsString(QStringLiteral("Title"));
        // Moves the prize into VoidPrizeID and clears PrizeID. The where clause repeats the prize
        // check, so only the row just read is touched.
        QStringList statements{joinSqlLines(
            {QStringLiteral(" update tb_Name "),
             QStringLiteral(" set VoidPrizeID = PrizeID, PrizeID = null "),
             QStringLiteral(" where id =") + id, QStringLiteral(" and PrizeID =") + prize})};
        if (hasDrawLog())
            statements << logStatement(kEventVoid, prize, QString(), title);
        // The voided event enters the proof in the same transaction as the change to tb_Name.
        statements << verifyEventStatements(ProofEvent::voided(title, prizeId));
        if (databaseExtras(m_file).replacements)
            statements << replacementDueStatement(prize);
        for (const QString& s : statements) {
            r = t.exec(s);
            if (!r)
                return failed(r);
        }
        r = t.commit();
        if (!r)
            return failed(r);
    } catch (const AppError& e) {
        return failed(StatementResult{false, e.message()});
    }
    return VoidOutcome::Voided;
}

// Does not check that a commitment is open. With none open, the deletes remove nothing and the
// DROP IF EXISTS statements still succeed.
StatementResult Store::endCommitment() {
    QStringList statements{QStringLiteral(" delete from tb_VerifyEvent "),
                           QStringLiteral(" delete from tb_VerifyCommit ")};
    statements << unlockStatements();
    if (hasDrawLog())
        statements << logStatement(kEventPublished);
    return execTransaction(statements, m_file);
}

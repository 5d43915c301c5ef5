/*
 * Reads and changes the participant list in tb_Name through SQL built as text: titles and other
 * texts pass through quoteSql, ids and counts through QString::number. Reads that may cover the
 * whole list run in pieces of kPiece rows, each piece starting after the last id of the one
 * before, with keepAlive called between pieces. The GroupName and Tickets columns are used only
 * when hasNameDetails reports them, so column lists and row readers all follow that one flag.
 * Case-blind title checks fold with Lower in the engine and asciiLower here, both A-Z only. Writes
 * go through run or a Transaction and hand back its StatementResult.
 */
#include "core/names/PhotoFolder.h"
#include "core/names/Tickets.h"
#include "core/store/Schema.h"
#include "core/store/SqlText.h"
#include "core/store/Store.h"
#include "core/store/StoreSupport.h"
#include "core/support/AsciiText.h"

#include <algorithm>
#include <limits>

using namespace StoreSupport;

// With winnersOnly only entries holding a prize come back, ordered by prize id; otherwise every
// entry, ordered by its id. The left join leaves PrizeTitle NULL, read as an empty text, for
// entries without a prize, and the last three text fields stay empty.
QList<Participant> Store::participants(bool winnersOnly) const {
    QStringList lines{
        QStringLiteral(" select n.id, n.Title as NameTitle, n.PicName, p.Title PrizeTitle "),
        QStringLiteral(" from tb_Name n "),
        QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id ")};
    if (winnersOnly)
        lines << QStringLiteral(" where n.PrizeID is not null ")
              << QStringLiteral(" order by p.id asc ");
    else
        lines << QStringLiteral(" order by n.id asc ");
    QueryResult r = query(m_file, lines);
    const QString fieldId = QStringLiteral("id");
    const QString fieldTitle = QStringLiteral("NameTitle");
    const QString fieldPrize = QStringLiteral("PrizeTitle");
    QList<Participant> out;
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << Participant{r.fieldAsString(fieldId).toLongLong(),
                           r.fieldAsString(fieldTitle),
                           r.fieldAsString(fieldPrize),
                           QString(),
                           QString(),
                           QString()};
    return out;
}

namespace {
// Entries read per statement when the whole list is read: the screen
// repaints between two pieces.
constexpr int kPiece = 20000;
} // namespace

// Winners come in one statement ordered by prize id; the whole list comes in pieces ordered by id,
// so both results can differ in order for the same entries.
std::vector<qint64> Store::participantIds(bool winnersOnly, const KeepAlive& keepAlive) const {
    std::vector<qint64> out;
    if (winnersOnly) {
        QueryResult r =
            query(m_file, {QStringLiteral(" select n.id "), QStringLiteral(" from tb_Name n "),
                           QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id "),
                           QStringLiteral(" where n.PrizeID is not null "),
                           QStringLiteral(" order by p.id asc ")});
        out.reserve(size_t(r.rowCount()));
        for (; !r.atEnd(); r.next())
            out.push_back(r.fieldAsInteger());
        return out;
    }
    // Starting below every possible id makes the first piece begin at the smallest id; each piece
    // then resumes after the last id it pushed.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QueryResult r =
            query(m_file, {QStringLiteral(" select id "), QStringLiteral(" from tb_Name "),
                           QStringLiteral(" where id > ") + QString::number(after),
                           QStringLiteral(" order by id limit ") + QString::number(kPiece)});
        const int rows = r.rowCount();
        for (; !r.atEnd(); r.next())
            out.push_back(after = r.fieldAsInteger());
        if (keepAlive)
            keepAlive();
        // 45000 entries give pieces of 20000, 20000 and 5000, and the short third piece ends the
        // loop. 40000 entries need a fourth statement that returns 0 rows.
        if (rows < kPiece)
            return out;
    }
}

namespace {

// The columns the participant list shows; the group and tickets only where
// the file has them.
QString listColumns(bool details) {
    // listedParticipant reads these columns by position, so their order matters: PrizeID is column
    // 6 with details and column 4 without.
    return details ? QStringLiteral(" select n.id, n.Title as NameTitle, p.Title PrizeTitle, "
                                    "n.PicName, n.GroupName, n.Tickets, n.PrizeID ")
                   : QStringLiteral(" select n.id, n.Title as NameTitle, p.Title PrizeTitle, "
                                    "n.PicName, n.PrizeID ");
}

Participant listedParticipant(const QueryResult& r, bool details) {
    // NULL texts, such as the prize title of an entry without a prize, are read as empty texts.
    Participant p{r.fieldAsInteger(), r.value(1).toString(), r.value(2).toString(), QString(),
                  QString(),          r.value(3).toString()};
    if (details) {
        p.group = r.value(4).toString();
        p.tickets = r.value(5).toString();
    }
    // Another client may have stored a text there: no prize id then.
    p.prizeId = r.value(details ? 6 : 4).toLongLong();
    return p;
}

} // namespace

// One statement names every id in an in-list. The rows come in the engine's order, not the order
// of `ids`; ids with no entry are simply absent, and a repeated id yields one row. An empty `ids`
// returns before any statement.
QList<Participant> Store::participantsWithIds(const std::vector<qint64>& ids) const {
    QList<Participant> out;
    if (ids.empty())
        return out;
    QStringList list;
    list.reserve(qsizetype(ids.size()));
    for (qint64 id : ids)
        list << QString::number(id);
    const bool details = hasNameDetails();
    QueryResult r = query(m_file, {listColumns(details), QStringLiteral(" from tb_Name n "),
                                   QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id "),
                                   QStringLiteral(" where n.id in (") +
                                       list.join(QLatin1Char(',')) + QLatin1Char(')')});
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << listedParticipant(r, details);
    return out;
}

// Same paging as participantIds; `after` takes each row's id before `each` is called, so the next
// piece resumes after the last entry handed out.
void Store::forEachParticipant(const std::function<void(const Participant&)>& each,
                               const KeepAlive& keepAlive) const {
    const bool details = hasNameDetails();
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QueryResult r =
            query(m_file, {listColumns(details), QStringLiteral(" from tb_Name n "),
                           QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id "),
                           QStringLiteral(" where n.id > ") + QString::number(after),
                           QStringLiteral(" order by n.id limit ") + QString::number(kPiece)});
        const int rows = r.rowCount();
        for (; !r.atEnd(); r.next()) {
            const Participant p = listedParticipant(r, details);
            after = p.id;
            each(p);
        }
        if (keepAlive)
            keepAlive();
        if (rows < kPiece)
            return;
    }
}

// The text is folded here and the column in the engine, so "anna" finds a stored "ANNA" but "é"
// does not find "É".
bool Store::nameExists(const QString& title) const {
    // The engine's Lower folds A-Z only, as asciiLower does: letters outside
    // ASCII keep their case.
    return query(m_file, {QStringLiteral(" select Title"), QStringLiteral(" from tb_Name"),
                          QStringLiteral(" where Lower(Title) = ") + quoteSql(asciiLower(title))})
               .rowCount() > 0;
}

std::vector<qint64> Store::idsHolding(const QString& lowered, const KeepAlive& keepAlive) const {
    // The engine compares inside the file, a piece of the list per statement
    // so the screen repaints between two; each piece comes back as one row:
    // its last id, its size, and the ids that hold the text.
    const QString needle = quoteSql(lowered);
    // Only the column side is folded, so `lowered` has to be folded already or capitals in it
    // never match.
    QString test = QStringLiteral("instr(Lower(Title), ") + needle + QStringLiteral(") > 0");
    const bool details = hasNameDetails();
    if (details)
        test += QStringLiteral(" or instr(Lower(GroupName), ") + needle + QStringLiteral(") > 0");
    std::vector<qint64> out;
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        // The inner select takes the next kPiece ids; the aggregate over it always gives one row,
        // with count 0 and a NULL max when the piece is empty.
        QueryResult r =
            query(m_file, {QStringLiteral(" select max(id), count(*), group_concat(case when ") +
                               test + QStringLiteral(" then id end) "),
                           QStringLiteral(" from (select id, Title") +
                               (details ? QStringLiteral(", GroupName") : QString()) +
                               QStringLiteral(" from tb_Name "),
                           QStringLiteral(" where id > ") + QString::number(after),
                           QStringLiteral(" order by id limit ") + QString::number(kPiece) +
                               QStringLiteral(") ")});
        const qint64 rows = r.value(1).toLongLong();
        // An empty piece leaves `after` unchanged, and its count of 0 ends the loop below.
        if (rows > 0) {
            after = r.value(0).toLongLong();
            const QString hits = r.value(2).toString();
            // The case without an else gives NULL for entries that do not match, and group_concat
            // leaves NULLs out, so `hits` holds only matching ids and is empty when none match.
            for (QStringView id : QStringView(hits).split(QLatin1Char(','), Qt::SkipEmptyParts))
                out.push_back(id.toLongLong());
        }
        if (keepAlive)
            keepAlive();
        if (rows < kPiece)
            break;
    }
    // group_concat promises no order, so the ids are sorted here and always come back ascending.
    std::sort(out.begin(), out.end());
    return out;
}

StatementResult Store::addName(const QString& title) {
    return run({QStringLiteral(" insert into tb_Name(Title) "),
                QStringLiteral(" values(") + quoteSql(title) + QLatin1Char(')')});
}

StatementResult Store::updateName(qint64 id, const QString& title) {
    return run({QStringLiteral(" update tb_Name set "),
                QStringLiteral(" Title =") + quoteSql(title),
                QStringLiteral(" where id =") + QString::number(id)});
}

StatementResult Store::deleteName(qint64 id) {
    return run({QStringLiteral(" delete from tb_Name "),
                QStringLiteral(" where id =") + QString::number(id)});
}

// Removes every entry in one statement.
StatementResult Store::deleteAllNames() {
    return run({QStringLiteral(" delete from tb_Name ")});
}

// The flag comes from databaseExtras for this file; every reader and writer of GroupName or
// Tickets checks it first.
bool Store::hasNameDetails() const {
    return databaseExtras(m_file).nameDetails;
}

// An empty list when the file has no detail columns. ticketsValid records whether
// Tickets::fromStored could read the stored value.
QList<NameDetails> Store::nameDetails() const {
    QList<NameDetails> out;
    if (!hasNameDetails())
        return out;
    QueryResult r =
        query(m_file, {QStringLiteral(" select id, GroupName, Tickets "),
                       QStringLiteral(" from tb_Name "), QStringLiteral(" order by id asc ")});
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next()) {
        NameDetails d;
        d.id = r.value(0).toLongLong();
        d.group = r.value(1).toString();
        d.tickets = Tickets::fromStored(r.value(2), &d.ticketsValid);
        out << d;
    }
    return out;
}

QStringList Store::groupNames() const {
    QStringList out;
    if (!hasNameDetails())
        return out;
    // From one group to the next along the index on GroupName: a few steps
    // per group instead of reading a million entries. Empty texts and NULL
    // are no group.
    QueryResult r =
        query(m_file, {QStringLiteral(" with recursive g(GroupName) as ( "),
                       QStringLiteral(" select min(GroupName) from tb_Name where GroupName > '' "),
                       QStringLiteral(" union all select (select min(n.GroupName) from tb_Name n "
                                      "where n.GroupName > g.GroupName) from g "),
                       QStringLiteral(" where g.GroupName is not null) "),
                       QStringLiteral(" select GroupName from g where GroupName is not null ")});
    // Each step takes the least name above the one before, so names come out ascending and each
    // once, e.g. A then B from entries B, A, A. The step after the last name gives NULL, which
    // ends the recursion, and the outer where drops that row.
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << r.fieldAsString(QStringLiteral("GroupName"));
    return out;
}

namespace {

// One text column of an entry; an empty text stores NULL.
QStringList nameTextUpdate(const QString& column, qint64 id, const QString& text) {
    // Writing NULL for an empty text keeps cleared values alike: groupNames skips both NULL and
    // the empty text.
    return {QStringLiteral(" update tb_Name set "),
            QLatin1Char(' ') + column + QStringLiteral(" =") +
                (text.isEmpty() ? QStringLiteral("null") : quoteSql(text)),
            QStringLiteral(" where id =") + QString::number(id)};
}

} // namespace

StatementResult Store::updateNameGroup(qint64 id, const QString& group) {
    return run(nameTextUpdate(QStringLiteral("GroupName"), id, group));
}

// The number is stored as given; 0 is stored as 0, not NULL.
StatementResult Store::updateNameTickets(qint64 id, int tickets) {
    return run({QStringLiteral(" update tb_Name set "),
                QStringLiteral(" Tickets =") + QString::number(tickets),
                QStringLiteral(" where id =") + QString::number(id)});
}

// insertDetailed is prepared only when the detail columns exist; otherwise it stays as
// NameBatchStatements leaves it. nullif stores empty bound texts as NULL, as nameTextUpdate does,
// and `exists` expects its bound text folded already.
NameBatchStatements Store::prepareNameBatch(SqlBatch& batch) const {
    // The same rules as the single-entry operations, with the text bound
    // instead of quoted into the statement.
    NameBatchStatements s;
    s.exists = batch.prepare(
        joinSqlLines({QStringLiteral(" select Title"), QStringLiteral(" from tb_Name"),
                      QStringLiteral(" where Lower(Title) = ?")}));
    s.insert = batch.prepare(joinSqlLines(
        {QStringLiteral(" insert into tb_Name(Title) "), QStringLiteral(" values(?)")}));
    if (hasNameDetails())
        s.insertDetailed = batch.prepare(joinSqlLines(
            {QStringLiteral(" insert into tb_Name(Title, GroupName, Tickets, PicName) "),
             QStringLiteral(" values(?, nullif(?, ''), nullif(?, ''), nullif(?, ''))")}));
    return s;
}

StatementResult Store::updateNamePhoto(qint64 id, const QString& picName) {
    return run(nameTextUpdate(QStringLiteral("PicName"), id, picName));
}

namespace {
// Texts named per statement when many are looked up at once.
constexpr qsizetype kTitlesPerStatement = 500;

// Each text is quoted alone and the results joined with commas, ready to be placed inside an
// in-list.
QString quotedList(const QStringList& texts) {
    QStringList quoted;
    quoted.reserve(texts.size());
    for (const QString& t : texts)
        quoted << quoteSql(t);
    return quoted.join(QLatin1Char(','));
}
} // namespace

// Texts are looked up 500 per statement: 1200 texts give statements for 0–499, 500–999 and
// 1000–1199, and an empty list runs none. Keys are the stored titles folded again; when two stored
// titles fold alike, the later row replaces the earlier.
QHash<QString, QString> Store::titlesByFolded(const QStringList& folded) const {
    QHash<QString, QString> out;
    for (qsizetype from = 0; from < folded.size(); from += kTitlesPerStatement) {
        QueryResult r = query(
            m_file, {QStringLiteral(" select Title "), QStringLiteral(" from tb_Name "),
                     QStringLiteral(" where Lower(Title) in (") +
                         quotedList(folded.mid(from, kTitlesPerStatement)) + QLatin1Char(')')});
        for (; !r.atEnd(); r.next()) {
            const QString title = r.value(0).toString();
            out.insert(asciiLower(title), title);
        }
    }
    return out;
}

// Titles are matched exactly, case included, one update per entry of `photos`, all in one
// transaction. The loop stops at the first failing statement. `matched` counts the changed rows
// and is set to 0 when any statement or the commit failed.
StatementResult Store::setPhotosByTitle(const QHash<QString, QString>& photos, qint64* matched) {
    qint64 count = 0;
    Transaction t(m_file);
    StatementResult r = t.begin();
    for (auto it = photos.cbegin(); r && it != photos.cend(); ++it) {
        r = t.exec(joinSqlLines({QStringLiteral(" update tb_Name set "),
                                 QStringLiteral(" PicName =") + quoteSql(it.value()),
                                 QStringLiteral(" where Title =") + quoteSql(it.key())}));
        count += t.changes();
    }
    if (r)
        r = t.commit();
    if (matched)
        *matched = r ? count : 0;
    return r;
}

// The result has one path for each title, in the order of `titles`; a title with no stored photo
// gets fileFor of an empty text. When two stored entries share a title, the later row's PicName
// wins.
QStringList Store::photoPaths(const QStringList& titles) const {
    QHash<QString, QString> picNames;
    for (qsizetype from = 0; from < titles.size(); from += kTitlesPerStatement) {
        QueryResult r = query(
            m_file, {QStringLiteral(" select Title, PicName "), QStringLiteral(" from tb_Name "),
                     QStringLiteral(" where PicName is not null and Title in (") +
                         quotedList(titles.mid(from, kTitlesPerStatement)) + QLatin1Char(')')});
        for (; !r.atEnd(); r.next())
            picNames.insert(r.value(0).toString(), r.value(1).toString());
    }
    QStringList out;
    out.reserve(titles.size());
    for (const QString& title : titles)
        out << PhotoFolder::fileFor(picNames.value(title));
    return out;
}

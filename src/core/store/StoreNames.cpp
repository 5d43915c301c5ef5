#include "core/names/Tickets.h"
#include "core/store/Schema.h"
#include "core/store/SqlText.h"
#include "core/store/Store.h"
#include "core/store/StoreSupport.h"
#include "core/support/AsciiText.h"

#include <limits>

using namespace StoreSupport;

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
        out << Participant{r.fieldAsString(fieldId).toLongLong(), r.fieldAsString(fieldTitle),
                           r.fieldAsString(fieldPrize)};
    return out;
}

namespace {
// Entries read per statement when the whole list is read: the screen
// repaints between two pieces.
constexpr int kPiece = 20000;
} // namespace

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
        if (rows < kPiece)
            return out;
    }
}

QList<Participant> Store::participantsWithIds(const std::vector<qint64>& ids) const {
    QList<Participant> out;
    if (ids.empty())
        return out;
    QStringList list;
    list.reserve(qsizetype(ids.size()));
    for (qint64 id : ids)
        list << QString::number(id);
    QueryResult r =
        query(m_file, {QStringLiteral(" select n.id, n.Title as NameTitle, p.Title PrizeTitle "),
                       QStringLiteral(" from tb_Name n "),
                       QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id "),
                       QStringLiteral(" where n.id in (") + list.join(QLatin1Char(',')) +
                           QLatin1Char(')')});
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << Participant{r.fieldAsInteger(), r.fieldAsString(QStringLiteral("NameTitle")),
                           r.fieldAsString(QStringLiteral("PrizeTitle"))};
    return out;
}

void Store::forEachParticipant(const std::function<void(const Participant&)>& each,
                               const KeepAlive& keepAlive) const {
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QueryResult r = query(
            m_file, {QStringLiteral(" select n.id, n.Title as NameTitle, p.Title PrizeTitle "),
                     QStringLiteral(" from tb_Name n "),
                     QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id "),
                     QStringLiteral(" where n.id > ") + QString::number(after),
                     QStringLiteral(" order by n.id limit ") + QString::number(kPiece)});
        const int rows = r.rowCount();
        for (; !r.atEnd(); r.next()) {
            const Participant p{r.fieldAsInteger(), r.fieldAsString(QStringLiteral("NameTitle")),
                                r.fieldAsString(QStringLiteral("PrizeTitle"))};
            after = p.id;
            each(p);
        }
        if (keepAlive)
            keepAlive();
        if (rows < kPiece)
            return;
    }
}

bool Store::nameExists(const QString& title) const {
    // The engine's Lower folds A-Z only, as asciiLower does: letters outside
    // ASCII keep their case.
    return query(m_file, {QStringLiteral(" select Title"), QStringLiteral(" from tb_Name"),
                          QStringLiteral(" where Lower(Title) = ") + quoteSql(asciiLower(title))})
               .rowCount() > 0;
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

StatementResult Store::deleteAllNames() {
    return run({QStringLiteral(" delete from tb_Name ")});
}

bool Store::hasNameDetails() const {
    return databaseExtras(m_file).nameDetails;
}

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
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << r.fieldAsString(QStringLiteral("GroupName"));
    return out;
}

StatementResult Store::updateNameGroup(qint64 id, const QString& group) {
    return run({QStringLiteral(" update tb_Name set "),
                QStringLiteral(" GroupName =") +
                    (group.isEmpty() ? QStringLiteral("null") : quoteSql(group)),
                QStringLiteral(" where id =") + QString::number(id)});
}

StatementResult Store::updateNameTickets(qint64 id, int tickets) {
    return run({QStringLiteral(" update tb_Name set "),
                QStringLiteral(" Tickets =") + QString::number(tickets),
                QStringLiteral(" where id =") + QString::number(id)});
}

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
        s.insertDetailed = batch.prepare(
            joinSqlLines({QStringLiteral(" insert into tb_Name(Title, GroupName, Tickets) "),
                          QStringLiteral(" values(?, nullif(?, ''), nullif(?, ''))")}));
    return s;
}

#include "core/store/Store.h"

#include "core/store/SqlText.h"
#include "core/support/AppError.h"

namespace {

const QString kPrizeTable = QStringLiteral("tb_Prize");
const QString kSortColumn = QStringLiteral("Sort");

StatementResult run(const QStringList& lines) {
    return execSql(joinSqlLines(lines), kDatabaseFile);
}

QueryResult query(const QStringList& lines) {
    return queryTable(joinSqlLines(lines), kDatabaseFile);
}

Prize prizeFrom(const QueryResult& r) {
    Prize p;
    p.idText = r.fieldAsString(QStringLiteral("id"));
    p.id = p.idText.toLongLong();
    p.title = r.fieldAsString(QStringLiteral("Title"));
    p.allNum = r.fieldAsString(QStringLiteral("AllNum"));
    p.perNum = r.fieldAsString(QStringLiteral("PerNum"));
    p.hadNum = r.fieldAsString(QStringLiteral("HadNum"));
    p.prizeTitle = r.fieldAsString(QStringLiteral("PrizeTitle"));
    p.picName = r.fieldAsString(QStringLiteral("PicName"));
    p.sort = r.fieldAsString(QStringLiteral("Sort"));
    return p;
}

QString prizeValues(const PrizeInput& p) {
    return quoteSql(p.title) + QStringLiteral(", ") + QString::number(p.allNum) +
           QStringLiteral(", ") + QString::number(p.perNum) + QStringLiteral(", ") +
           quoteSql(p.prizeTitle) + QStringLiteral(", ") + quoteSql(p.picName);
}

} // namespace

std::optional<qint64> parseId(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

namespace Store {

QList<Prize> prizes() {
    QueryResult r = query({QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                           QStringLiteral(" order by sort asc ")});
    QList<Prize> out;
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << prizeFrom(r);
    return out;
}

std::optional<Prize> nextPrize(const QString& order) {
    QueryResult r = query({QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                           QStringLiteral(" where AllNum > HadNum "),
                           QStringLiteral(" order by Sort ") + order, QStringLiteral(" limit 1 ")});
    if (r.atEnd())
        return std::nullopt;
    return prizeFrom(r);
}

QStringList candidates(bool noRepeat, const KeepAlive& keepAlive) {
    QStringList lines{QStringLiteral(" select * "), QStringLiteral(" from tb_Name ")};
    if (noRepeat)
        lines << QStringLiteral(" where PrizeID is null or PrizeID = '' ");
    lines << QStringLiteral(" order by random() ");
    QueryResult r = query(lines);
    QStringList out;
    out.reserve(r.rowCount());
    const QString title = QStringLiteral("Title");
    for (; !r.atEnd(); r.next()) {
        if (keepAlive)
            keepAlive();
        out << r.fieldAsString(title);
    }
    return out;
}

std::optional<Prize> prize(const QString& prizeId) {
    QueryResult r = query({QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                           QStringLiteral(" where id =") + prizeId});
    if (r.atEnd())
        return std::nullopt;
    return prizeFrom(r);
}

RoundRecord recordRound(const QString& prizeId, const QStringList& titles) {
    RoundRecord out;
    try {
        Transaction t(kDatabaseFile);
        out.result = t.begin();
        if (!out.result)
            return out;
        QueryResult places = t.query(joinSqlLines({QStringLiteral(" select AllNum, HadNum "),
                                                   QStringLiteral(" from vb_Prize_HadNum "),
                                                   QStringLiteral(" where id =") + prizeId}));
        if (places.atEnd()) {
            out.prizeFound = false;
            return out;
        }
        out.placesLeft = places.fieldAsString(QStringLiteral("AllNum")).toInt() -
                         places.fieldAsString(QStringLiteral("HadNum")).toInt();
        int left = out.placesLeft;
        for (const QString& title : titles) {
            if (left <= 0)
                break;
            out.result = t.exec(joinSqlLines({QStringLiteral(" update tb_Name "),
                                              QStringLiteral(" set PrizeID = ") + prizeId,
                                              QStringLiteral(" where Title =") + quoteSql(title)}));
            if (!out.result) {
                out.recorded.clear();
                return out; // the transaction rolls back as it goes
            }
            if (t.changes() > 0) {
                out.recorded << title;
                left -= t.changes();
            }
        }
        out.result = t.commit();
    } catch (const AppError& e) {
        out.result = StatementResult{false, e.message()};
    }
    if (!out.result)
        out.recorded.clear();
    return out;
}

QList<PrizeResult> results(const KeepAlive& keepAlive) {
    QueryResult prizes =
        query({QStringLiteral(" select id, Title, AllNum, PrizeTitle "),
               QStringLiteral(" from vb_Prize_HadNum "), QStringLiteral(" order by Sort asc ")});
    QList<PrizeResult> out;
    for (; !prizes.atEnd(); prizes.next()) {
        if (keepAlive)
            keepAlive();
        PrizeResult p;
        const QString id = prizes.fieldAsString(QStringLiteral("id"));
        p.title = prizes.fieldAsString(QStringLiteral("Title"));
        p.allNum = prizes.fieldAsString(QStringLiteral("AllNum"));
        p.prizeTitle = prizes.fieldAsString(QStringLiteral("PrizeTitle"));
        QueryResult winners =
            query({QStringLiteral(" select Title "), QStringLiteral(" from tb_Name "),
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

StatementResult addPrize(const PrizeInput& prize) {
    const qint64 sort = selectMax(kPrizeTable, kSortColumn, kDatabaseFile) + 1;
    return run({QStringLiteral(" insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, "
                               "PicName, Sort) "),
                QStringLiteral(" values(") + prizeValues(prize) + QStringLiteral(", ") +
                    QString::number(sort) + QStringLiteral(") ")});
}

StatementResult updatePrize(qint64 id, const PrizeInput& prize) {
    return run({QStringLiteral(" update tb_Prize set "),
                QStringLiteral(" Title =") + quoteSql(prize.title) + QLatin1Char(','),
                QStringLiteral(" AllNum =") + QString::number(prize.allNum) + QLatin1Char(','),
                QStringLiteral(" PerNum =") + QString::number(prize.perNum) + QLatin1Char(','),
                QStringLiteral(" PrizeTitle =") + quoteSql(prize.prizeTitle) + QLatin1Char(','),
                QStringLiteral(" PicName =") + quoteSql(prize.picName),
                QStringLiteral(" where id =") + QString::number(id)});
}

StatementResult deletePrize(qint64 id) {
    return run({QStringLiteral(" delete from tb_Prize "),
                QStringLiteral(" where id =") + QString::number(id)});
}

StatementResult clearPrizeWinners(qint64 id) {
    return run({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null "),
                QStringLiteral(" where PrizeID =") + QString::number(id)});
}

StatementResult deleteAllPrizes() {
    return run({QStringLiteral(" delete from tb_Prize ")});
}

StatementResult clearAllWinners() {
    return run({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null ")});
}

QStringList movePrizeUp(qint64 id, const QString& sort) {
    return moveSortUp(kPrizeTable, kSortColumn, id, sort);
}

QStringList movePrizeDown(qint64 id, const QString& sort) {
    return moveSortDown(kPrizeTable, kSortColumn, id, sort);
}

QList<Participant> participants(bool winnersOnly) {
    QStringList lines{
        QStringLiteral(" select n.id, n.Title as NameTitle, n.PicName, p.Title PrizeTitle "),
        QStringLiteral(" from tb_Name n "),
        QStringLiteral(" left join tb_Prize p on n.PrizeID = p.id ")};
    if (winnersOnly)
        lines << QStringLiteral(" where n.PrizeID is not null ")
              << QStringLiteral(" order by p.id asc ");
    else
        lines << QStringLiteral(" order by n.id asc ");
    QueryResult r = query(lines);
    const QString fieldId = QStringLiteral("id");
    const QString fieldTitle = QStringLiteral("NameTitle");
    const QString fieldPrize = QStringLiteral("PrizeTitle");
    QList<Participant> out;
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << Participant{r.fieldAsString(fieldId), r.fieldAsString(fieldTitle),
                           r.fieldAsString(fieldPrize)};
    return out;
}

bool nameExists(const QString& title) {
    return recordExists(QStringLiteral("tb_Name"), QStringLiteral("Title"), title, true);
}

StatementResult addName(const QString& title) {
    return run({QStringLiteral(" insert into tb_Name(Title) "),
                QStringLiteral(" values(") + quoteSql(title) + QLatin1Char(')')});
}

StatementResult updateName(qint64 id, const QString& title) {
    return run({QStringLiteral(" update tb_Name set "),
                QStringLiteral(" Title =") + quoteSql(title),
                QStringLiteral(" where id =") + QString::number(id)});
}

StatementResult deleteName(qint64 id) {
    return run({QStringLiteral(" delete from tb_Name "),
                QStringLiteral(" where id =") + QString::number(id)});
}

StatementResult deleteAllNames() {
    return run({QStringLiteral(" delete from tb_Name ")});
}

} // namespace Store

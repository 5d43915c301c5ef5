#include "core/store/Store.h"

#include "core/store/SqlText.h"
#include "core/support/AppError.h"

#include <limits>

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

// The log's own columns: when, what, which prize, which round, which text.
const QString kLogInsert =
    QStringLiteral(" insert into tb_DrawLog(LogTime, Event, PrizeID, PrizeName, Round, Title) ");
const QString kLogNow = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");

const QString kEventWin = QStringLiteral("中奖");
const QString kEventVoid = QStringLiteral("作废");
const QString kEventDeletePrize = QStringLiteral("删除奖项");

QString clearingEvent(WinnersClearing why) {
    switch (why) {
    case WinnersClearing::Restart:
        return QStringLiteral("重新开始抽奖");
    case WinnersClearing::ClearWinners:
        return QStringLiteral("清空中奖记录");
    case WinnersClearing::ClearEverything:
        return QStringLiteral("清空全部奖项和中奖记录");
    }
    return QString();
}

// A log row; `prizeId` and `round` are digits or empty (NULL), the prize's
// name is read as it is at that moment.
QString logStatement(const QString& event, const QString& prizeId = QString(),
                     const QString& round = QString(), const std::optional<QString>& title = {}) {
    const QString null = QStringLiteral("null");
    const QString prizeName = prizeId.isEmpty()
                                  ? null
                                  : QStringLiteral("(select Title from tb_Prize where id = ") +
                                        prizeId + QLatin1Char(')');
    return joinSqlLines({kLogInsert, QStringLiteral(" values(") + kLogNow + QStringLiteral(", ") +
                                         quoteSql(event) + QStringLiteral(", ") +
                                         (prizeId.isEmpty() ? null : prizeId) +
                                         QStringLiteral(", ") + prizeName + QStringLiteral(", ") +
                                         (round.isEmpty() ? null : round) + QStringLiteral(", ") +
                                         (title ? quoteSql(*title) : null) + QStringLiteral(") ")});
}

QString winnerStatement(const QString& prizeId, const QString& title) {
    return joinSqlLines({QStringLiteral(" update tb_Name "),
                         QStringLiteral(" set PrizeID = ") + prizeId,
                         QStringLiteral(" where Title =") + quoteSql(title)});
}

// Every clearing of winners also ends the voids it concerns: a voided entry
// may be drawn again once the winners are cleared.
QString clearVoidsStatement(const QString& prizeId = QString()) {
    return joinSqlLines({QStringLiteral(" update tb_Name "),
                         QStringLiteral(" set VoidPrizeID = null "),
                         prizeId.isEmpty() ? QStringLiteral(" where VoidPrizeID is not null ")
                                           : QStringLiteral(" where VoidPrizeID =") + prizeId});
}

// A clearing's statements, framed by its log row and the end of its voids.
StatementResult runClearing(const QString& event, const QString& prizeId,
                            const QStringList& statements) {
    const DatabaseExtras extras = databaseExtras(kDatabaseFile);
    QStringList all;
    if (extras.drawLog)
        all << logStatement(event, prizeId); // first, while the prize still has its name
    all << statements;
    if (extras.voidMark)
        all << clearVoidsStatement(prizeId);
    return execTransaction(all, kDatabaseFile);
}

QString prizeValues(const PrizeInput& p) {
    return quoteSql(p.title) + QStringLiteral(", ") + QString::number(p.allNum) +
           QStringLiteral(", ") + QString::number(p.perNum) + QStringLiteral(", ") +
           quoteSql(p.prizeTitle) + QStringLiteral(", ") + quoteSql(p.picName);
}

} // namespace

bool Prize::hasDrawableFigures() const {
    for (const QString& figure : {allNum, perNum}) {
        bool ok = false;
        const int value = figure.toInt(&ok);
        if (!ok || value < 1)
            return false;
    }
    return true;
}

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

NextPrize nextPrize(const QString& order) {
    // No "limit 1": a prize with figures the draw cannot use (a text compares
    // above any number) would come first every time and stall the draw.
    QueryResult r = query({QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                           QStringLiteral(" where AllNum > HadNum "),
                           QStringLiteral(" order by Sort ") + order});
    NextPrize out;
    for (; !r.atEnd(); r.next()) {
        Prize p = prizeFrom(r);
        if (!p.hasDrawableFigures()) {
            out.skipped << p;
            continue;
        }
        out.prize = std::move(p);
        break;
    }
    return out;
}

QStringList candidates(bool noRepeat, const KeepAlive& keepAlive) {
    // Only the texts, in the engine's own order: the picker chooses at random,
    // so shuffling the pool as well would only cost time.
    QStringList where;
    if (noRepeat)
        where << QStringLiteral("(PrizeID is null or PrizeID = '')");
    if (databaseExtras(kDatabaseFile).voidMark)
        where << QStringLiteral("VoidPrizeID is null");
    // Read in pieces along the row ids, so that a pool of a million names
    // keeps the screen alive in between instead of freezing it while the
    // engine reads them all. Every row is read once, whatever runs between.
    constexpr int kPiece = 50000;
    const QString title = QStringLiteral("Title");
    QStringList out;
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QStringList piece = where;
        piece << QStringLiteral("rowid > ") + QString::number(after);
        // Along the table itself: with the index on PrizeID the engine would
        // sort every remaining row again for each piece.
        QueryResult r = query({QStringLiteral(" select rowid, Title "),
                               QStringLiteral(" from tb_Name not indexed "),
                               QStringLiteral(" where ") + piece.join(QStringLiteral(" and ")),
                               QStringLiteral(" order by rowid limit ") + QString::number(kPiece)});
        const int rows = r.rowCount();
        for (; !r.atEnd(); r.next()) {
            after = r.fieldAsInteger(); // the row id, the first column
            // An entry without a text (NULL, stored by another client) cannot
            // be named as a winner, since a win is recorded by its text: it
            // stays out of the pool.
            if (!r.fieldIsNull(title))
                out << r.fieldAsString(title);
        }
        if (keepAlive)
            keepAlive();
        if (rows < kPiece)
            return out;
    }
}

QString winnerLogStatement(const QString& prizeId, qint64 round, const QString& title) {
    return logStatement(kEventWin, prizeId, QString::number(round), title);
}

std::optional<Winner> winner(qint64 nameId) {
    QueryResult r =
        query({QStringLiteral(" select n.Title as NameTitle, n.PrizeID, p.Title as PrizeTitle "),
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

VoidOutcome voidWinner(qint64 nameId, qint64 prizeId, QString* error) {
    const DatabaseExtras extras = databaseExtras(kDatabaseFile);
    if (!extras.voidMark)
        return VoidOutcome::Unavailable;
    const QString id = QString::number(nameId);
    const QString prize = QString::number(prizeId);
    Transaction t(kDatabaseFile);
    auto failed = [error](const StatementResult& r) {
        if (error)
            *error = r.error;
        return VoidOutcome::Failed;
    };
    StatementResult r = t.begin();
    if (!r)
        return failed(r);
    if (extras.drawLog) {
        // Read before the change: the text, the prize and the round of the win.
        r = t.exec(joinSqlLines(
            {kLogInsert,
             QStringLiteral(" select ") + kLogNow + QStringLiteral(", ") + quoteSql(kEventVoid) +
                 QStringLiteral(", n.PrizeID, p.Title, "),
             QStringLiteral(" (select l.Round from tb_DrawLog l where l.Event = ") +
                 quoteSql(kEventWin) +
                 QStringLiteral(" and l.PrizeID = n.PrizeID and l.Title = n.Title order by l.id "
                                "desc limit 1), n.Title "),
             QStringLiteral(" from tb_Name n left join tb_Prize p on p.id = n.PrizeID "),
             QStringLiteral(" where n.id =") + id + QStringLiteral(" and n.PrizeID =") + prize}));
        if (!r)
            return failed(r);
    }
    r = t.exec(joinSqlLines({QStringLiteral(" update tb_Name "),
                             QStringLiteral(" set VoidPrizeID = PrizeID, PrizeID = null "),
                             QStringLiteral(" where id =") + id,
                             QStringLiteral(" and PrizeID =") + prize}));
    if (!r)
        return failed(r);
    if (t.changes() == 0)
        return VoidOutcome::NotAWinner; // the log row goes with the rollback
    r = t.commit();
    if (!r)
        return failed(r);
    return VoidOutcome::Voided;
}

QList<DrawLogEntry> drawLog() {
    QList<DrawLogEntry> out;
    if (!databaseExtras(kDatabaseFile).drawLog)
        return out;
    QueryResult r =
        query({QStringLiteral(" select LogTime, Event, PrizeID, PrizeName, Round, Title "),
               QStringLiteral(" from tb_DrawLog "), QStringLiteral(" order by id asc ")});
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << DrawLogEntry{r.fieldAsString(QStringLiteral("LogTime")),
                            r.fieldAsString(QStringLiteral("Event")),
                            r.fieldAsString(QStringLiteral("PrizeID")),
                            r.fieldAsString(QStringLiteral("PrizeName")),
                            r.fieldAsString(QStringLiteral("Round")),
                            r.fieldAsString(QStringLiteral("Title"))};
    return out;
}

std::optional<Prize> prize(const QString& prizeId) {
    QueryResult r = query({QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                           QStringLiteral(" where id =") + prizeId});
    if (r.atEnd())
        return std::nullopt;
    return prizeFrom(r);
}

RoundRecord recordRound(const QString& prizeId, const QStringList& titles, qint64 round) {
    RoundRecord out;
    const bool log = databaseExtras(kDatabaseFile).drawLog;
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
            out.result = t.exec(winnerStatement(prizeId, title));
            const int changed = out.result ? t.changes() : 0;
            // Each win has its row in the draw log, in the same transaction;
            // an entry removed meanwhile is recorded nowhere and gets none.
            if (out.result && log && changed > 0)
                out.result = t.exec(winnerLogStatement(prizeId, round, title));
            if (!out.result) {
                out.recorded.clear();
                return out; // the transaction rolls back as it goes
            }
            if (changed > 0) {
                out.recorded << title;
                left -= changed;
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

QString missingExtrasWarning() {
    const DatabaseExtras extras = databaseExtras(kDatabaseFile);
    if (extras.error.isEmpty() || (extras.drawLog && extras.voidMark))
        return QString();
    QString text;
    if (!extras.drawLog && !extras.voidMark)
        text = QStringLiteral("无法在数据库中添加抽奖记录和作废标记。抽奖照常进行，但不写抽奖记录，"
                              "也不能作废重抽。");
    else if (!extras.drawLog)
        text = QStringLiteral("无法在数据库中添加抽奖记录。抽奖照常进行，但不写抽奖记录。");
    else
        text = QStringLiteral("无法在数据库中添加作废标记。抽奖照常进行，但不能作废重抽。");
    return text + QStringLiteral("\r") + extras.error;
}

StatementResult deletePrizeAndWinners(qint64 id) {
    const QString prize = QString::number(id);
    return runClearing(
        kEventDeletePrize, prize,
        {joinSqlLines(
             {QStringLiteral(" delete from tb_Prize "), QStringLiteral(" where id =") + prize}),
         joinSqlLines({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null "),
                       QStringLiteral(" where PrizeID =") + prize})});
}

StatementResult deleteAllPrizesAndWinners() {
    return runClearing(clearingEvent(WinnersClearing::ClearEverything), QString(),
                       {joinSqlLines({QStringLiteral(" delete from tb_Prize ")}),
                        joinSqlLines({QStringLiteral(" update tb_Name "),
                                      QStringLiteral(" set PrizeID = null ")})});
}

StatementResult clearAllWinners(WinnersClearing why) {
    return runClearing(clearingEvent(why), QString(),
                       {joinSqlLines({QStringLiteral(" update tb_Name "),
                                      QStringLiteral(" set PrizeID = null ")})});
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

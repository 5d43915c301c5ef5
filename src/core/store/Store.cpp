/*
 * Stores prizes and winners in a database file and reads them back. The StoreSupport helpers build
 * SQL text (draw-log rows, replacement counters) and wrap queryTable. Store methods change data in
 * one of three ways: a single statement through execSql, a list of statements as one unit through
 * execTransaction (runClearing), or an explicit Transaction when a read must decide a later write
 * (swapPrize). Columns that a file may lack (draw log, void mark, replacements, prize groups) are
 * checked through databaseExtras on each call, and statements that need them are left out or
 * refused. Ids, counts and Sort values go into the SQL as digits, titles go through quoteSql, and
 * group names are bound as parameters.
 */
#include "core/store/Store.h"

#include "core/store/Schema.h"
#include "core/store/SqlText.h"
#include "core/store/StoreSupport.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"
#include "core/support/BidiText.h"

#include <QHash>

namespace StoreSupport {

// logStatement's values line must supply these six columns in this order.
const QString kLogInsert =
    QStringLiteral(" insert into tb_DrawLog(LogTime, Event, PrizeID, PrizeName, Round, Title) ");
// The engine evaluates this when the insert runs, so LogTime follows the engine's local clock,
// formatted like 2024-01-31 18:05:09.
const QString kLogNow = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
// These texts are stored in tb_DrawLog.Event, and waitingVoids finds void rows by comparing
// against kEventVoid, so changing a text would hide rows already written.
const QString kEventWin = QStringLiteral("中奖");
const QString kEventVoid = QStringLiteral("作废");
const QString kEventDeleteWinner = QStringLiteral("删除中奖者");
const QString kEventReplacement = QStringLiteral("补抽");

// Joins the lines into one statement; failures surface as AppError thrown by queryTable.
QueryResult query(const QString& dbFile, const QStringList& lines) {
    return queryTable(joinSqlLines(lines), dbFile);
}

QueryResult query(const QString& dbFile, const QStringList& lines, const QVariantList& values) {
    return queryTable(joinSqlLines(lines), dbFile, values);
}

// Splits on LF and drops one trailing CR, so CRLF and LF texts give the same names. Empty lines
// and repeated names are dropped, and first-seen order is kept: "A\r\nB\n\nA" gives [A, B].
// contains() is linear, so long lists cost quadratic time.
QStringList groupList(const QString& text) {
    QStringList out;
    for (QString g : text.split(QLatin1Char('\n'))) {
        if (g.endsWith(QLatin1Char('\r')))
            g.chop(1);
        if (!g.isEmpty() && !out.contains(g))
            out << g;
    }
    return out;
}

// Round-trips the names through groupList so stored text is normalised: [B, "", B, C] becomes
// "B\nC". An empty result becomes a null QVariant, which binds as NULL rather than an empty text.
QVariant groupText(const QStringList& groups) {
    const QStringList kept = groupList(groups.join(QLatin1Char('\n')));
    if (kept.isEmpty())
        return QVariant();
    return kept.join(QLatin1Char('\n'));
}

// Reads the current row only. A non-numeric id gives 0. The figures stay as text because
// hasDrawableFigures checks them later. Groups are not read here; readPrizeGroups fills them.
Prize prizeFrom(const QueryResult& r) {
    Prize p;
    p.id = r.fieldAsString(QStringLiteral("id")).toLongLong();
    p.title = r.fieldAsString(QStringLiteral("Title"));
    p.allNum = r.fieldAsString(QStringLiteral("AllNum"));
    p.perNum = r.fieldAsString(QStringLiteral("PerNum"));
    p.hadNum = r.fieldAsString(QStringLiteral("HadNum"));
    p.prizeTitle = r.fieldAsString(QStringLiteral("PrizeTitle"));
    p.picName = r.fieldAsString(QStringLiteral("PicName"));
    p.sort = r.fieldAsString(QStringLiteral("Sort"));
    return p;
}

// PrizeName is a subquery, so the title is looked up when the statement runs, not when it is
// built. prizeId and round go in unquoted and must be digit texts; either one empty becomes null.
// For example, event win, prizeId "3", round "2", no title gives values(now, 'event', 3, (select
// Title from tb_Prize where id = 3), 2, null). The Replaces column appears only when replaces is
// given.
QString logStatement(const QString& event, const QString& prizeId, const QString& round,
                     const std::optional<QString>& title, const std::optional<QString>& replaces) {
    const QString null = QStringLiteral("null");
    const QString prizeName = prizeId.isEmpty()
                                  ? null
                                  : QStringLiteral("(select Title from tb_Prize where id = ") +
                                        prizeId + QLatin1Char(')');
    return joinSqlLines(
        {replaces ? QStringLiteral(" insert into tb_DrawLog(LogTime, Event, PrizeID, PrizeName, "
                                   "Round, Title, Replaces) ")
                  : kLogInsert,
         QStringLiteral(" values(") + kLogNow + QStringLiteral(", ") + quoteSql(event) +
             QStringLiteral(", ") + (prizeId.isEmpty() ? null : prizeId) + QStringLiteral(", ") +
             prizeName + QStringLiteral(", ") + (round.isEmpty() ? null : round) +
             QStringLiteral(", ") + (title ? quoteSql(*title) : null) +
             (replaces ? QStringLiteral(", ") + quoteSql(*replaces) : QString()) +
             QStringLiteral(") ")});
}

QStringList waitingVoids(Transaction& t, const QString& prizeId) {
    // Every void adds one replacement due and every replacement drawn takes
    // the longest waiting one, so the waiting voids are the last ones.
    QueryResult due = t.query(
        joinSqlLines({QStringLiteral(" select ifnull(Replacements, 0) "),
                      QStringLiteral(" from tb_Prize "), QStringLiteral(" where id =") + prizeId}));
    // An empty result and a NULL counter both give 0.
    const int count = due.atEnd() ? 0 : due.fieldAsInteger();
    QStringList out;
    if (count <= 0)
        return out;
    // Newest voids first, limited to the count due; prepending below turns them back into
    // oldest-first order. For example, with 2 due and void rows 5, 8 and 9, the query yields 9 and
    // 8, and out becomes [title of 8, title of 9].
    QueryResult voids = t.query(
        joinSqlLines({QStringLiteral(" select Title from tb_DrawLog "),
                      QStringLiteral(" where Event = ") + quoteSql(kEventVoid) +
                          QStringLiteral(" and PrizeID =") + prizeId,
                      QStringLiteral(" order by id desc limit ") + QString::number(count)}));
    for (; !voids.atEnd(); voids.next())
        out.prepend(voids.fieldAsString(QStringLiteral("Title")));
    return out;
}

// nullopt only when the prize row is missing. Figures that are not numbers count as 0, and the
// result can be negative: AllNum 10 and HadNum 7 give 3.
std::optional<int> placesLeft(Transaction& t, const QString& prizeId) {
    QueryResult places = t.query(joinSqlLines({QStringLiteral(" select AllNum, HadNum "),
                                               QStringLiteral(" from vb_Prize_HadNum "),
                                               QStringLiteral(" where id =") + prizeId}));
    if (places.atEnd())
        return std::nullopt;
    return places.fieldAsString(QStringLiteral("AllNum")).toInt() -
           places.fieldAsString(QStringLiteral("HadNum")).toInt();
}

bool beginRound(Transaction& t, const QString& prizeId, RoundRecord& out) {
    // The transaction begins before the count is read, so the places read stay valid for the
    // writes that follow in the same transaction.
    out.result = t.begin();
    if (!out.result)
        return false;
    const std::optional<int> left = placesLeft(t, prizeId);
    // out.result keeps the successful begin result here, so callers tell a failed begin from a
    // missing prize by prizeFound. The transaction stays open until t is committed or destroyed.
    if (!left) {
        out.prizeFound = false;
        return false;
    }
    out.placesLeft = *left;
    return true;
}

QString replacementDueStatement(const QString& prizeId) {
    // Each void adds one replacement due; ifnull treats a NULL counter as 0.
    return joinSqlLines({QStringLiteral(" update tb_Prize "),
                         QStringLiteral(" set Replacements = ifnull(Replacements, 0) + 1 "),
                         QStringLiteral(" where id =") + prizeId});
}

QString replacementDrawnStatement(const QString& prizeId, int drawn) {
    // max(0, …) keeps the counter from going negative: Replacements 1 with drawn 3 gives 0.
    return joinSqlLines({QStringLiteral(" update tb_Prize "),
                         QStringLiteral(" set Replacements = max(0, ifnull(Replacements, 0) - ") +
                             QString::number(drawn) + QStringLiteral(") "),
                         QStringLiteral(" where id =") + prizeId});
}

} // namespace StoreSupport

using namespace StoreSupport;

namespace {

// Shared by maxSort and swapPrize.
const QString kEventDeletePrize = QStringLiteral("删除奖项");
const QString kMaxSortSql = QStringLiteral("select max(Sort)  from tb_Prize");

// The event text logged for each kind of clearing. A value outside the three cases gives an empty
// text.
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

// Every clearing of winners also ends the voids it concerns: a voided entry
// may be drawn again once the winners are cleared.
QString clearVoidsStatement(const QString& prizeId = QString()) {
    // An empty prizeId clears every mark; otherwise only marks for that prize are cleared, with
    // prizeId written unquoted.
    return joinSqlLines({QStringLiteral(" update tb_Name "),
                         QStringLiteral(" set VoidPrizeID = null "),
                         prizeId.isEmpty() ? QStringLiteral(" where VoidPrizeID is not null ")
                                           : QStringLiteral(" where VoidPrizeID =") + prizeId});
}

// Forgets the replacements due for voids (of one prize, or of all).
QString clearReplacementsStatement(const QString& prizeId = QString()) {
    // NULL, not 0, is stored, and the readers treat it as 0 through ifnull or a > 0 test.
    return joinSqlLines({QStringLiteral(" update tb_Prize "),
                         QStringLiteral(" set Replacements = null "),
                         prizeId.isEmpty() ? QStringLiteral(" where Replacements is not null ")
                                           : QStringLiteral(" where id =") + prizeId});
}

// A file that could not get the columns of the prize groups (another
// program held it) stores a prize without a limit only: a limit silently
// dropped would let everybody win it.
const QString kNoPrizeGroups =
    QStringLiteral("数据库中没有奖项的参与部门列（可能被其他程序占用），无法保存部门限制。");

// Only a prize with neither list can be stored on a file that lacks the group columns.
bool withoutPrizeGroups(const PrizeInput& p) {
    return p.groups.isEmpty() && p.excludedGroups.isEmpty();
}

// Five values in the column order that both insert statements in addPrize expect. Numbers are
// written unquoted, texts through quoteSql.
QString prizeValues(const PrizeInput& p) {
    return quoteSql(p.title) + QStringLiteral(", ") + QString::number(p.allNum) +
           QStringLiteral(", ") + QString::number(p.perNum) + QStringLiteral(", ") +
           quoteSql(p.prizeTitle) + QStringLiteral(", ") + quoteSql(p.picName);
}

} // namespace

// Up to two parts, included groups then excluded groups; each is joined only when its list is
// non-empty, so a prize with no limit gives an empty text. isolated passes each name through
// isolateText first.
QString Prize::limitText(bool isolated) const {
    auto names = [isolated](const QStringList& list) {
        QStringList out;
        for (const QString& g : list)
            out << (isolated ? isolateText(g) : g);
        return out.join(QStringLiteral("、"));
    };
    QStringList parts;
    if (!groups.isEmpty())
        parts << QStringLiteral("仅限：") + names(groups);
    if (!excludedGroups.isEmpty())
        parts << QStringLiteral("不含：") + names(excludedGroups);
    return parts.join(QStringLiteral("；"));
}

// Both AllNum and PerNum must parse as whole numbers of at least 1; "0", "" and "abc" all fail.
bool Prize::hasDrawableFigures() const {
    for (const QString& figure : {allNum, perNum}) {
        bool ok = false;
        const int value = figure.toInt(&ok);
        if (!ok || value < 1)
            return false;
    }
    return true;
}

// The whole text must convert, so "12" gives 12 and "12a" gives nullopt.
std::optional<qint64> parseId(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

Store::Store(QString dbFile) : m_file(std::move(dbFile)) {}

Store::Store() : Store(kDatabaseFile) {}

// A single statement. Opening or keying errors are thrown; the statement's own error comes back as
// the result.
StatementResult Store::run(const QStringList& lines) const {
    return execSql(joinSqlLines(lines), m_file);
}

void Store::ensure() {
    ensureDatabase(m_file);
}

QString Store::missingExtrasWarning() const {
    // Empty when there is no error text or when both the log and the void mark exist. Otherwise it
    // names what is missing, then a CR and the engine's error text. A missing replacements or
    // prize-groups column does not produce a warning here.
    const DatabaseExtras extras = databaseExtras(m_file);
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

bool Store::hasDrawLog() const {
    return databaseExtras(m_file).drawLog;
}

bool Store::canVoid() const {
    return databaseExtras(m_file).voidMark;
}

// A clearing's statements, framed by its log row and the end of its voids.
StatementResult Store::runClearing(const QString& event, const QString& prizeId,
                                   const QStringList& statements) const {
    // Log first, then the caller's statements, then the end of voids and replacements, all in one
    // transaction, so a failure in any step leaves the file unchanged.
    const DatabaseExtras extras = databaseExtras(m_file);
    QStringList all;
    if (extras.drawLog)
        all << logStatement(event, prizeId); // first, while the prize still has its name
    all << statements;
    if (extras.voidMark)
        all << clearVoidsStatement(prizeId);
    if (extras.replacements)
        all << clearReplacementsStatement(prizeId);
    return execTransaction(all, m_file);
}

// Prizes -------------------------------------------------------------------

QList<Prize> Store::prizes() const {
    // Ordered by Sort. Groups come from a second query in readPrizeGroups.
    QueryResult r =
        query(m_file, {QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                       QStringLiteral(" order by sort asc ")});
    QList<Prize> out;
    out.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        out << prizeFrom(r);
    readPrizeGroups(out);
    return out;
}

void Store::readPrizeGroups(QList<Prize>& prizes) const {
    // Nothing to do when there are no prizes, or when the file has no group columns.
    if (prizes.isEmpty() || !databaseExtras(m_file).prizeGroups)
        return;
    // Only the prizes that have a limit: most have none.
    QueryResult r = query(m_file, {QStringLiteral(" select id, Groups, ExcludeGroups "),
                                   QStringLiteral(" from tb_Prize "),
                                   QStringLiteral(" where Groups <> '' or ExcludeGroups <> '' ")});
    // Maps each id to its position. QHash::insert replaces, so with a duplicate id only the last
    // position is filled.
    QHash<qint64, int> index;
    for (int i = 0; i < prizes.size(); ++i)
        index.insert(prizes[i].id, i);
    for (; !r.atEnd(); r.next()) {
        // Rows for prizes not in the list are ignored. A NULL column reads as empty text, so
        // groupList gives an empty list.
        const auto at = index.constFind(r.fieldAsString(QStringLiteral("id")).toLongLong());
        if (at == index.constEnd())
            continue;
        Prize& p = prizes[*at];
        p.groups = groupList(r.fieldAsString(QStringLiteral("Groups")));
        p.excludedGroups = groupList(r.fieldAsString(QStringLiteral("ExcludeGroups")));
    }
}

NextPrize Store::nextPrize(PrizeOrder order, bool noRepeat) const {
    // No "limit 1": a prize with figures the draw cannot use (a text compares
    // above any number) would come first every time and stall the draw.
    QueryResult r =
        query(m_file, {QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                       QStringLiteral(" where AllNum > HadNum "),
                       QStringLiteral(" order by Sort ") + (order == PrizeOrder::Descending
                                                                ? QStringLiteral("desc")
                                                                : QStringLiteral("asc"))});
    // Each open prize is checked in Sort order. Unusable figures go to skipped, a limited prize
    // with no candidates goes to nobodyEligible, and the first remaining prize is taken. When none
    // remains, out.prize stays unset.
    QList<Prize> open;
    open.reserve(r.rowCount());
    for (; !r.atEnd(); r.next())
        open << prizeFrom(r);
    readPrizeGroups(open);
    NextPrize out;
    for (Prize& p : open) {
        if (!p.hasDrawableFigures()) {
            out.skipped << p;
            continue;
        }
        // Only prizes with a limit are checked for candidates.
        if (p.limited() && !hasCandidates(noRepeat, p)) {
            out.nobodyEligible << p;
            continue;
        }
        out.prize = std::move(p);
        break;
    }
    return out;
}

std::optional<Replacement> Store::nextReplacement(PrizeOrder order, bool noRepeat) const {
    // Without the replacements column nothing is ever due.
    if (!databaseExtras(m_file).replacements)
        return std::nullopt;
    QueryResult r =
        query(m_file, {QStringLiteral(" select h.*, p.Replacements as Due "),
                       QStringLiteral(" from vb_Prize_HadNum h join tb_Prize p on p.id = h.id "),
                       QStringLiteral(" where p.Replacements > 0 and h.AllNum > h.HadNum "),
                       QStringLiteral(" order by h.Sort ") + (order == PrizeOrder::Descending
                                                                  ? QStringLiteral("desc")
                                                                  : QStringLiteral("asc"))});
    QList<Prize> due;
    QList<int> counts;
    for (; !r.atEnd(); r.next()) {
        due << prizeFrom(r);
        // counts stays index-aligned with due, because readPrizeGroups changes entries in place
        // without reordering.
        counts << r.fieldAsString(QStringLiteral("Due")).toInt();
    }
    readPrizeGroups(due);
    for (qsizetype i = 0; i < due.size(); ++i) {
        const Prize& p = due[i];
        if (!p.hasDrawableFigures() || !hasCandidates(noRepeat, p))
            continue; // named by the ordinary selection
        // The count is the smaller of places left and replacements due: AllNum 10, HadNum 8 and
        // Due 5 give 2.
        return Replacement{p, std::min(p.allNumValue() - p.hadNumValue(), counts[i])};
    }
    return std::nullopt;
}

std::optional<Prize> Store::prize(qint64 id) const {
    QueryResult r =
        query(m_file, {QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                       QStringLiteral(" where id =") + QString::number(id)});
    // A missing id gives nullopt. The one-element list lets readPrizeGroups fill the groups.
    if (r.atEnd())
        return std::nullopt;
    QList<Prize> one{prizeFrom(r)};
    readPrizeGroups(one);
    return one.first();
}

qint64 Store::maxSort() const {
    // max() always yields one row; on an empty table it is NULL, which fieldAsInteger gives as 0.
    return queryTable(kMaxSortSql, m_file).fieldAsInteger();
}

StatementResult Store::addPrize(const PrizeInput& prize) {
    // One past the current maximum, so the first prize in an empty table gets Sort 1.
    const qint64 sort = maxSort() + 1;
    // Without group columns, a prize with no limit is inserted without them, and any other prize
    // is refused with kNoPrizeGroups without touching the file.
    if (!databaseExtras(m_file).prizeGroups)
        return withoutPrizeGroups(prize)
                   ? run({QStringLiteral(" insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, "
                                         "PicName, Sort) "),
                          QStringLiteral(" values(") + prizeValues(prize) + QStringLiteral(", ") +
                              QString::number(sort) + QStringLiteral(") ")})
                   : StatementResult{false, kNoPrizeGroups};
    // The group names are bound, not written into the statement.
    return execSql(
        joinSqlLines({QStringLiteral(" insert into tb_Prize(Title, AllNum, PerNum, "
                                     "PrizeTitle, PicName, Sort, Groups, "
                                     "ExcludeGroups) "),
                      QStringLiteral(" values(") + prizeValues(prize) + QStringLiteral(", ") +
                          QString::number(sort) + QStringLiteral(", ?, ?) ")}),
        m_file, {groupText(prize.groups), groupText(prize.excludedGroups)});
}

StatementResult Store::updatePrize(qint64 id, const PrizeInput& prize) {
    // The last line carries no comma, so the plain path can append the where clause directly.
    QStringList lines{
        QStringLiteral(" update tb_Prize set "),
        QStringLiteral(" Title =") + quoteSql(prize.title) + QLatin1Char(','),
        QStringLiteral(" AllNum =") + QString::number(prize.allNum) + QLatin1Char(','),
        QStringLiteral(" PerNum =") + QString::number(prize.perNum) + QLatin1Char(','),
        QStringLiteral(" PrizeTitle =") + quoteSql(prize.prizeTitle) + QLatin1Char(','),
        QStringLiteral(" PicName =") + quoteSql(prize.picName)};
    const QString where = QStringLiteral(" where id =") + QString::number(id);
    if (!databaseExtras(m_file).prizeGroups)
        return withoutPrizeGroups(prize) ? run(lines << where)
                                         : StatementResult{false, kNoPrizeGroups};
    // The comma is added only on this path, before the bound group columns; where must stay the
    // last line.
    lines.last() += QLatin1Char(',');
    lines << QStringLiteral(" Groups = ?, ExcludeGroups = ?") << where;
    return execSql(joinSqlLines(lines), m_file,
                   {groupText(prize.groups), groupText(prize.excludedGroups)});
}

// Going through runClearing writes the log row while the prize still exists, so its title is
// recorded. It also unassigns the prize's winners and ends its voids and due replacements, all as
// one unit.
StatementResult Store::deletePrizeAndWinners(qint64 id) {
    const QString prize = QString::number(id);
    return runClearing(
        kEventDeletePrize, prize,
        {joinSqlLines(
             {QStringLiteral(" delete from tb_Prize "), QStringLiteral(" where id =") + prize}),
         joinSqlLines({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null "),
                       QStringLiteral(" where PrizeID =") + prize})});
}

StatementResult Store::deleteAllPrizesAndWinners() {
    // An empty prizeId logs a row with null prize fields and clears every void mark and every
    // replacement counter.
    return runClearing(clearingEvent(WinnersClearing::ClearEverything), QString(),
                       {joinSqlLines({QStringLiteral(" delete from tb_Prize ")}),
                        joinSqlLines({QStringLiteral(" update tb_Name "),
                                      QStringLiteral(" set PrizeID = null ")})});
}

QString Store::clearRefusedWhileVerifying() {
    return QStringLiteral(
        "公证抽奖进行中，不能清空中奖记录。请先在右键菜单中选择“公布抽奖证明…”。");
}

StatementResult Store::clearAllWinners(WinnersClearing why) {
    // The proof of an open verifiable draw counts every winner since its
    // commitment: they stay until it is published.
    if (commitmentOpen())
        return StatementResult{false, clearRefusedWhileVerifying()};
    return runClearing(clearingEvent(why), QString(),
                       {joinSqlLines({QStringLiteral(" update tb_Name "),
                                      QStringLiteral(" set PrizeID = null ")})});
}

// The neighbour at `sort` + `step` takes the row's sort value, then the row the
// neighbour's; both or neither. The end of the list is read inside the same
// transaction, so a prize added meanwhile cannot end up sharing a place.
StatementResult Store::swapPrize(qint64 id, qint64 sort, int step) const {
    const QString value = QString::number(sort);
    // neighbour is an SQL expression the engine evaluates, for example "4-1". With sort 4 and step
    // -1, the prize at Sort 3 first takes 4, then this id takes 3. In the other order, both rows
    // would share 3 and the second update would move both.
    const QString neighbour = value + (step < 0 ? QStringLiteral("-1") : QStringLiteral("+1"));
    try {
        Transaction t(m_file);
        StatementResult r = t.begin();
        if (!r)
            return r;
        // Only moving down needs this check; movePrizeUp handles the top. The early success return
        // leaves the transaction uncommitted, and the Transaction destructor rolls it back.
        if (step > 0 && t.query(kMaxSortSql).fieldAsInteger() == sort)
            return StatementResult{}; // the last prize: nothing to swap with
        r = t.exec(joinSqlLines({QStringLiteral(" update tb_Prize"),
                                 QStringLiteral(" set    Sort=") + value,
                                 QStringLiteral(" where  Sort=") + neighbour}));
        if (!r)
            return r;
        r = t.exec(joinSqlLines({QStringLiteral(" update tb_Prize"),
                                 QStringLiteral(" set    Sort=") + neighbour,
                                 QStringLiteral(" where id =") + QString::number(id)}));
        if (!r)
            return r;
        return t.commit();
    } catch (const AppError& e) {
        return StatementResult{false, e.message()};
    }
}

StatementResult Store::movePrizeUp(qint64 id, qint64 sort) {
    // At the top of the list there is nothing to move, which counts as success.
    if (sort <= 1)
        return StatementResult{};
    return swapPrize(id, sort, -1);
}

StatementResult Store::movePrizeDown(qint64 id, qint64 sort) {
    // The bottom end is detected inside swapPrize under the transaction.
    return swapPrize(id, sort, +1);
}

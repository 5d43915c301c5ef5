/*
 * Thin data operations on the database file: each builds SQL from fragments and runs it through
 * `ExecSql`, except the grid loader, which queries a prize view and fills a tree adapter, and the
 * name check, which asks `RecordExists`. The delete and update helpers treat an empty id as a row
 * that was never stored and report success without touching the file.
 */
#include "data/LuckyHelper.h"

#include "data/SqliteHelper.h"
#include "util/TextUtil.h"
#include "util/uVirtualTreeHelper.h"

namespace {
// Joins the fragments into one statement for the shared database file; the result is `ExecSql`'s,
// and errors opening the file are thrown through.
bool run(const QStringList& lines) {
    return ExecSql(JoinSqlLines(lines), kDatabaseFile);
}
} // namespace

void LoadPrizeGrid(TVirtualTreeAdapter* adapter) {
    // Queried first: a failing query leaves the grid as it was.
    QueryResult r = QueryTable(
        JoinSqlLines({QStringLiteral(" select * "), QStringLiteral(" from vb_Prize_HadNum "),
                      QStringLiteral(" order by sort asc ")}),
        kDatabaseFile);
    // Grid column 0 is the row number, and columns 1 to 8 take these fields in order.
    static const QString fields[] = {QStringLiteral("id"),      QStringLiteral("Title"),
                                     QStringLiteral("AllNum"),  QStringLiteral("PerNum"),
                                     QStringLiteral("HadNum"),  QStringLiteral("PrizeTitle"),
                                     QStringLiteral("PicName"), QStringLiteral("Sort")};
    // `BeginUpdate` and `EndUpdate` are paired on both the normal path and the exception path.
    adapter->Clear();
    adapter->BeginUpdate();
    try {
        adapter->AddRows(r.RowCount());
        for (int n = 0; !r.Eof(); ++n, r.Next()) {
            // Numbers start at 1 in query order, which is by sort ascending.
            adapter->SetCell(0, n, QString::number(n + 1));
            for (int i = 0; i < 8; ++i)
                adapter->SetCell(i + 1, n, r.FieldAsString(fields[i]));
        }
    } catch (...) {
        // Half-filled rows would offer prizes without ids: show none, keep the grid usable.
        adapter->Clear();
        adapter->EndUpdate();
        throw;
    }
    adapter->EndUpdate();
}

bool DeletePrize(const QString& id) {
    if (id.isEmpty())
        return true; // a row that was never stored: nothing to delete
    return run({QStringLiteral(" delete from tb_Prize "), QStringLiteral(" where id =") + id});
}

// Clears the prize from every name that won it; names are kept.
bool ClearPrizeWinners(const QString& id) {
    if (id.isEmpty())
        return true;
    return run({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null "),
                QStringLiteral(" where PrizeID =") + id});
}

bool DeleteAllPrizes() {
    return run({QStringLiteral(" delete from tb_Prize ")});
}

// Unlike `DeleteAllNames`, this keeps every name and only clears the prize each one won.
bool ClearAllWinners() {
    return run({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null ")});
}

bool NameExists(const QString& title) {
    return RecordExists(QStringLiteral("tb_Name"), QStringLiteral("Title"), title, true);
}

// No duplicate check here; callers test `NameExists` first.
bool AddName(const QString& quotedTitle) {
    return run({QStringLiteral(" insert into tb_Name(Title) "),
                QStringLiteral(" values(") + quotedTitle + QLatin1Char(')')});
}

bool UpdateName(const QString& id, const QString& quotedTitle) {
    if (id.isEmpty())
        return true;
    return run({QStringLiteral(" update tb_Name set "), QStringLiteral(" Title =") + quotedTitle,
                QStringLiteral(" where id =") + id});
}

bool DeleteName(const QString& id) {
    if (id.isEmpty())
        return true;
    return run({QStringLiteral(" delete from tb_Name "), QStringLiteral(" where id =") + id});
}

bool DeleteAllNames() {
    return run({QStringLiteral(" delete from tb_Name ")});
}

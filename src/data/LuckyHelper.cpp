#include "data/LuckyHelper.h"

#include "data/SqliteHelper.h"
#include "util/TextUtil.h"

namespace {
bool run(const QStringList& lines) { return ExecSql(JoinSqlLines(lines), kDatabaseFile); }
} // namespace

bool DeletePrize(const QString& id) {
    if (id.isEmpty())
        return true; // a row that was never stored: nothing to delete
    return run({QStringLiteral(" delete from tb_Prize "), QStringLiteral(" where id =") + id});
}

bool ClearPrizeWinners(const QString& id) {
    if (id.isEmpty())
        return true;
    return run({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null "),
                QStringLiteral(" where PrizeID =") + id});
}

bool DeleteAllPrizes() { return run({QStringLiteral(" delete from tb_Prize ")}); }

bool ClearAllWinners() {
    return run({QStringLiteral(" update tb_Name "), QStringLiteral(" set PrizeID = null ")});
}

bool NameExists(const QString& title) {
    return RecordExists(QStringLiteral("tb_Name"), QStringLiteral("Title"), title, true);
}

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

bool DeleteAllNames() { return run({QStringLiteral(" delete from tb_Name ")}); }

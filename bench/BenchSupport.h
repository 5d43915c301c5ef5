#pragma once

#include "app/CuePlayer.h"
#include "data/SqliteHelper.h"
#include "util/AppPaths.h"
#include "util/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A throw-away program folder whose database holds `names` participants
// ("P1", "P2", ...) and one prize, for benchmarks.
class BenchData {
public:
    explicit BenchData(int names) {
        SetProgramFolder(m_dir.path() + '/');
        CloseDatabaseConnections();
        EnsureDatabase();
        Dialogs::Script::Install();
        CuePlayer::UseSilentBackend(true);
        ExecSql(QStringLiteral("insert into tb_Name(Title) with recursive c(x) as "
                               "(select 1 union all select x + 1 from c where x < %1) "
                               "select 'P' || x from c")
                    .arg(names),
                kDatabaseFile);
        ExecSql(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, "
                               "Sort) values('一等奖', 100, 30, '', '', 1)"),
                kDatabaseFile);
    }
    ~BenchData() { CloseDatabaseConnections(); }

private:
    QTemporaryDir m_dir;
};

// Resident memory of this process, in bytes.
inline double ResidentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 : 0;
}

#pragma once

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The store of the program folder set last.
inline Store& benchStore() {
    static Store store;
    return store;
}

// A throw-away program folder whose database holds `names` participants
// ("P1", "P2", ...) and one prize of `places` places, `perRound` a round.
class BenchData {
public:
    explicit BenchData(int names, int places = 100, int perRound = 30) {
        setProgramFolder(m_dir.path() + '/');
        closeDatabaseConnections();
        ensureDatabase();
        execSql(QStringLiteral("insert into tb_Name(Title) with recursive c(x) as "
                               "(select 1 union all select x + 1 from c where x < %1) "
                               "select 'P' || x from c")
                    .arg(names),
                kDatabaseFile);
        execSql(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, "
                               "Sort) values('一等奖', %1, %2, '', '', 1)")
                    .arg(places)
                    .arg(perRound),
                kDatabaseFile);
    }
    ~BenchData() { closeDatabaseConnections(); }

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

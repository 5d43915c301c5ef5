#include "TestSupport.h"

#include "app/AppForms.h"
#include "app/CuePlayer.h"
#include "data/SqliteHelper.h"
#include "util/AppPaths.h"
#include "util/Dialogs.h"
#include "util/TextUtil.h"
#include "util/uVirtualTreeHelper.h"

#include <QDir>
#include <QFile>
#include <QTest>

TestEnv::TestEnv() {
    InitResources();
    SetProgramFolder(m_dir.path() + '/');
    SetDatabaseKey(QByteArray());
    CloseDatabaseConnections();
    QDir().mkpath(dataDir());
    EnsureDatabase();
    Dialogs::Script::Install();
    CuePlayer::UseSilentBackend(true);
}

TestEnv::~TestEnv() {
    SetStatementObserver(nullptr);
    CloseDatabaseConnections();
    Dialogs::Script::Uninstall();
}

QString TestEnv::dir() const { return m_dir.path() + '/'; }
QString TestEnv::dataDir() const { return dir() + "Data/"; }
QString TestEnv::configPath() const { return dataDir() + "Config.ini"; }

void TestEnv::exec(const QString& sql) {
    if (!ExecSql(sql, kDatabaseFile))
        QFAIL(qPrintable("statement failed: " + sql));
}

QStringList TestEnv::column(const QString& sql) {
    QStringList out;
    QueryResult r = QueryTable(sql, kDatabaseFile);
    const QString first = r.ColumnNames().value(0);
    for (; !r.Eof(); r.Next())
        out << r.FieldAsString(first);
    return out;
}

QString TestEnv::scalar(const QString& sql) { return column(sql).value(0); }

QString TestEnv::addPrize(const QString& title, int allNum, int perNum, int sort,
                          const QString& prizeTitle, const QString& picName) {
    exec(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, Sort) "
                        "values(%1, %2, %3, %4, %5, %6)")
             .arg(QuoteSql(title))
             .arg(allNum)
             .arg(perNum)
             .arg(QuoteSql(prizeTitle), QuoteSql(picName))
             .arg(sort));
    return scalar(QStringLiteral("select max(id) from tb_Prize"));
}

void TestEnv::addNames(const QStringList& titles) {
    for (const QString& t : titles)
        exec(QStringLiteral("insert into tb_Name(Title) values(%1)").arg(QuoteSql(t)));
}

void TestEnv::writeConfig(const QString& content) {
    QFile f(configPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QFAIL("cannot write the configuration");
    f.write(content.toUtf8());
}

QString TestEnv::readConfig() const {
    QFile f(configPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void FillGrid(TVirtualTreeAdapter* adapter, const QList<QStringList>& rows) {
    adapter->Clear();
    adapter->BeginUpdate();
    adapter->AddRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            adapter->SetCell(c, r, rows[r][c]);
    adapter->EndUpdate();
}

#include "CoreTestSupport.h"

#include "core/store/Database.h"
#include "core/store/SqlText.h"
#include "core/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

TestEnv::TestEnv() {
    setProgramFolder(m_dir.path() + '/');
    setDatabaseKey(QByteArray());
    closeDatabaseConnections();
    QDir().mkpath(dataDir());
    ensureDatabase();
}

TestEnv::~TestEnv() {
    setStatementObserver(nullptr);
    closeDatabaseConnections();
}

QString TestEnv::dir() const {
    return m_dir.path() + '/';
}
QString TestEnv::dataDir() const {
    return dir() + "Data/";
}
QString TestEnv::configPath() const {
    return dataDir() + "Config.ini";
}

void TestEnv::exec(const QString& sql) {
    const StatementResult r = execSql(sql, kDatabaseFile);
    if (!r)
        QFAIL(qPrintable("statement failed: " + sql + "\n" + r.error));
}

QStringList TestEnv::column(const QString& sql) {
    QStringList out;
    QueryResult r = queryTable(sql, kDatabaseFile);
    const QString first = r.columnNames().value(0);
    for (; !r.atEnd(); r.next())
        out << r.fieldAsString(first);
    return out;
}

QString TestEnv::scalar(const QString& sql) {
    return column(sql).value(0);
}

QString TestEnv::addPrize(const QString& title, int allNum, int perNum, int sort,
                          const QString& prizeTitle, const QString& picName) {
    exec(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, Sort) "
                        "values(%1, %2, %3, %4, %5, %6)")
             .arg(quoteSql(title))
             .arg(allNum)
             .arg(perNum)
             .arg(quoteSql(prizeTitle), quoteSql(picName))
             .arg(sort));
    return scalar(QStringLiteral("select max(id) from tb_Prize"));
}

void TestEnv::addNames(const QStringList& titles) {
    for (const QString& t : titles)
        exec(QStringLiteral("insert into tb_Name(Title) values(%1)").arg(quoteSql(t)));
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

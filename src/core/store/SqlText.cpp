#include "core/store/SqlText.h"

QString quoteSql(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString joinSqlLines(const QStringList& lines) {
    QString sql;
    for (const QString& line : lines) {
        sql += line;
        sql += QLatin1String("\r\n");
    }
    return sql;
}

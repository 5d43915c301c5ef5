#include "core/store/SqlText.h"

QString quoteSql(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    // The engine reads a statement only up to a NUL, so a NUL inside the
    // literal would cut the statement short: it is joined in as char(0).
    inner.replace(QChar(0), QLatin1String("'||char(0)||'"));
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

#pragma once

#include <QString>
#include <QStringList>

// A text as an SQL literal: enclosed in single quotes, inner quotes doubled,
// a NUL joined in as char(0) so the literal keeps every character.
QString quoteSql(const QString& text);
// Statement text from its lines: every line, the last one included, ends in CR LF.
QString joinSqlLines(const QStringList& lines);

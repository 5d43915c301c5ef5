#pragma once

#include <QString>

// The outcome of one statement (or of one unit of statements): its error
// text when it failed. The caller decides how to show it.
struct StatementResult {
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
};

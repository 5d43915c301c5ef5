#pragma once

#include <QString>

// What went wrong with the data file, as far as the user can act on it.
enum class StoreFault {
    Locked,     // another program holds the file
    Full,       // the disk is full
    ReadOnly,   // the file or its folder cannot be written
    Damaged,    // the file is damaged or no database of this program
    ListLocked, // a verifiable draw is open: the participants may not change
    Other,
};

// Reads the fault from an error text of the store (the engine's code in its
// detail, or the engine's own words).
StoreFault storeFault(const QString& engineText);

// What the user can do about a fault, as one Chinese sentence.
QString storeFaultAdvice(StoreFault fault);

// The text shown when the data file refused an action: first what was not
// done (`notDone`, one Chinese sentence without its final stop), then what to
// do, then the engine's own text for whoever has to look deeper. A text of the
// program's own (in Chinese, saying what to do) follows directly, without advice.
QString storeFailureText(const QString& notDone, const QString& engineText);

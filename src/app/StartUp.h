#pragma once

class ProgramLock;
class Store;

// The text shown when the program folder is already in use.
extern const char* const kAlreadyRunningText;

// Takes the program folder for this copy. When another copy holds it, says
// so in a box and returns false: this copy must end, the first keeps running.
bool claimProgramFolder(ProgramLock& lock);

// Opens the data file, creating it with its schema when missing, and adds
// what a file made by another client lacks. Every fault is told here, once,
// in a box; returns false when the data file cannot be used.
bool openDataFile(Store& store);

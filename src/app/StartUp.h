#pragma once

class ProgramLock;

// The text shown when the program folder is already in use.
extern const char* const kAlreadyRunningText;

// Takes the program folder for this copy. When another copy holds it, says
// so in a box and returns false: this copy must end, the first keeps running.
bool claimProgramFolder(ProgramLock& lock);

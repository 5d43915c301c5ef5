#pragma once

#include <QString>

// Claims the program folder for this copy of the program: a lock file in the
// data folder held for the life of the object. A second copy started on the
// same folder finds it held and must end, since two copies drawing from one
// database would draw the same places twice. The operating system releases
// the lock when the process ends, however it ends.
class ProgramLock {
public:
    enum class Outcome {
        Held,          // this copy holds the folder
        HeldElsewhere, // another process holds it
        Unavailable,   // no lock can be taken here (read-only folder, no locking)
    };

    ProgramLock() = default;
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // Takes the lock of the program folder's data folder, without waiting.
    Outcome tryLock();
    // The lock file, in the data folder.
    static QString lockFilePath();

private:
    int m_fd = -1;
};

/*
 * Takes an exclusive, non-blocking flock on a lock file in the program folder's Data folder and
 * keeps its descriptor until destruction. Closing that descriptor is what frees the lock.
 */
#include "core/support/ProgramLock.h"

#include "core/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProgramLock::~ProgramLock() {
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

QString ProgramLock::lockFilePath() {
    return programFolder() + QStringLiteral("Data/Quorva.lock");
}

ProgramLock::Outcome ProgramLock::tryLock() {
    if (m_fd >= 0)
        return Outcome::Held;
    const QString path = lockFilePath();
    QDir().mkpath(programFolder() + QStringLiteral("Data"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Outcome::Unavailable;
    // EWOULDBLOCK means another open file holds the lock; any other failure means locking is not
    // possible here.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
    }
    m_fd = fd;
    return Outcome::Held;
}

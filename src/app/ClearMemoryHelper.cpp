/*
 * Returns freed heap memory to the system on glibc, then runs pending events.
 */
#include "app/ClearMemoryHelper.h"

#include <QCoreApplication>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TrimWorkingSet() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QCoreApplication::processEvents();
}

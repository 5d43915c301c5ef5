/*
 * Registers the compiled-in resource bundle on the first call; later calls do nothing.
 */
#include "ui/common/Resources.h"

#include <QtGlobal>

static void initQuorvaResources() {
    Q_INIT_RESOURCE(resources);
}

void initResources() {
    static bool done = false;
    if (!done) {
        done = true;
        initQuorvaResources();
    }
}

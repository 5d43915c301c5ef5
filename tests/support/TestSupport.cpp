/*
 * Prepares the window tests on top of TestEnv: resources loaded, the dialog script installed,
 * sound cues silenced and the pick settle turned off. fillGrid loads rows cell by cell inside one
 * grid update.
 */
#include "TestSupport.h"

#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/common/Resources.h"
#include "ui/draw/CuePlayer.h"
#include "ui/draw/PickSettle.h"

UiTestEnv::UiTestEnv() {
    initResources();
    Dialogs::Script::install();
    CuePlayer::useSilentBackend(true);
    PickSettle::setEnabled(false); // winners stand at once unless a test looks at the settle
}

UiTestEnv::~UiTestEnv() {
    Dialogs::Script::uninstall();
    PickSettle::setEnabled(false);
}

void fillGrid(GridAdapter* adapter, const QList<QStringList>& rows) {
    // Clears first, so the grid holds only the given rows.
    adapter->clear();
    adapter->beginUpdate();
    adapter->addRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            adapter->setCell(c, r, rows[r][c]);
    adapter->endUpdate();
}

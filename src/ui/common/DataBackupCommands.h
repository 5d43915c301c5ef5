#pragma once

class Store;

// "备份数据…" and "恢复数据…" of the draw screen's menu: the dialogs around
// the store's backup and restore.
namespace DataBackupCommands {

// Asks for a file and writes a backup of the data to it; tells the outcome.
void backupData(const Store& store);
// Asks for a backup file, refuses one that is not a data file of this
// program with this key, asks (No by default), then replaces the data with
// it. `drawBusy`: a round or a bulk run is going on, so nothing is replaced.
// True when the data was replaced: every window then reads it afresh.
bool restoreData(Store& store, bool drawBusy);

} // namespace DataBackupCommands

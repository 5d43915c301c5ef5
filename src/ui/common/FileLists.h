#pragma once

#include <QString>

class QComboBox;

// Replaces the entries of `list` with the names of every file in `folder`
// (hidden and system files too; no sub-folders, no filter by extension), in
// the order the file system delivers them. The list is emptied even when the
// folder cannot be read, and has no selection afterwards.
void listFiles(const QString& folder, QComboBox* list);

// Selects the first entry whose whole text equals `value` (case-sensitive).
// With no such entry the selection stays. Selecting from code raises no
// change notification: callers do the follow-up of a user's choice themselves.
void selectComboItem(QComboBox* list, const QString& value);

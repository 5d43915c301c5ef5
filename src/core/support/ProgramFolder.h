#pragma once

#include <QString>

// The program folder: the folder of the executable, always ending with '/'.
QString programFolder();
// Tests point the program at a temporary folder.
void setProgramFolder(const QString& folder);

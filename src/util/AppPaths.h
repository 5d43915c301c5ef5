#pragma once

#include <QString>

// The program folder: the folder of the executable, always ending with '/'.
QString ProgramFolder();
// Tests point the program at a temporary folder.
void SetProgramFolder(const QString& folder);

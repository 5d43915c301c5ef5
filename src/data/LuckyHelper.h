#pragma once

#include <QString>

class TVirtualTreeAdapter;

// Data operations shared by the administration windows and the draw screen.
// Each runs one statement on the database file.
void LoadPrizeGrid(TVirtualTreeAdapter* adapter);
bool DeletePrize(const QString& id);
bool ClearPrizeWinners(const QString& id);
bool DeleteAllPrizes();
bool ClearAllWinners();
// True when an entry with this text exists, ASCII letter case ignored. `title` unquoted.
bool NameExists(const QString& title);
// `quotedTitle` arrives already quoted as an SQL literal.
bool AddName(const QString& quotedTitle);
bool UpdateName(const QString& id, const QString& quotedTitle);
bool DeleteName(const QString& id);
bool DeleteAllNames();

#pragma once

#include <QString>
#include <functional>

// Asks the desktop to perform its default action on a folder or file (for a
// folder: show it in the file manager). The outcome is not checked; a path
// that does not exist fails silently.
void shellOpen(const QString& path);

// Test seam: while set, ShellOpen hands the path to the hook instead of the
// desktop. Pass nullptr to go back to the desktop.
void setShellOpenHook(std::function<void(const QString& path)> hook);

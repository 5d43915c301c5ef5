#pragma once

#include <QString>

// A user's text set inside a line the program composes (a status line, a
// heading, a question): wrapped in FIRST STRONG ISOLATE … POP DIRECTIONAL
// ISOLATE when it carries right-to-left letters or direction controls, so
// neither it nor an override it leaves open can reorder the program's own
// words and figures around it. Other texts come back unchanged.
QString isolateText(const QString& text);

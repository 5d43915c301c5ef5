#pragma once

// Gives memory the process no longer uses back to the system, then lets
// pending window events run.
void trimWorkingSet();

#pragma once

// ShowInfo and AskYesNo live with the other message boxes.
#include "util/MessageBoxes.h"

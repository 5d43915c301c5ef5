/*
 * Maps a Qt key press to a draw-screen action; auto-repeats give None, so one physical press gives
 * at most one step.
 */
#include "core/draw/DrawKeys.h"

#include <Qt>

DrawKeyAction drawKeyAction(int key, bool autoRepeat) {
    if (autoRepeat)
        return DrawKeyAction::None;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        return DrawKeyAction::Step;
    case Qt::Key_Escape:
        return DrawKeyAction::ToggleFullScreen;
    default:
        return DrawKeyAction::None;
    }
}

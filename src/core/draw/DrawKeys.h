#pragma once

// What a key press does on the draw screen. One physical press is one step:
// the repeats a held key sends are ignored, so holding Space never records a
// round nobody saw. Presenter remotes send Page Down for "next", which is
// Space; their Page Up is ignored like every other key.
enum class DrawKeyAction { None, Step, ToggleFullScreen };

// `key` is a Qt::Key code.
DrawKeyAction drawKeyAction(int key, bool autoRepeat);

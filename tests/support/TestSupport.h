#pragma once

#include "CoreTestSupport.h"

#include <QObject>
#include <QTest>

class GridAdapter;

// Replaces the grid's rows with `rows` (cells from column 0 on), as a loader does.
void fillGrid(GridAdapter* adapter, const QList<QStringList>& rows);

// TestEnv for windows: the dialog script is installed (no real dialog
// opens) and sound cues go to the silent back end.
class UiTestEnv : public TestEnv {
public:
    UiTestEnv();
    ~UiTestEnv() override;
};

// The control of a window with this object name; fails the test when missing.
template <typename T = QWidget> T* child(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s of type %s", name, T::staticMetaObject.className());
    return found;
}

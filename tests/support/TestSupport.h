#pragma once

#include "CoreTestSupport.h"

#include <QApplication>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <functional>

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

// Runs `act` on a dialog of type `Dialog` as soon as it is shown modally, and
// tells whether it was shown at all. Going out of scope stops the waiting, so
// a dialog that never came cannot be answered by a later test.
template <typename Dialog> class ModalDriver {
public:
    explicit ModalDriver(std::function<void(Dialog*)> act) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) { // not yet: a file may still be being read
                m_timer.start(10);
                return;
            }
            m_shown = true;
            act(dialog);
        });
        m_timer.start(0);
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    bool m_shown = false;
};

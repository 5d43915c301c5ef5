#pragma once

#include "core/draw/ScreenChoice.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

class QWidget;

// Two screens: the draw screen fills the screen the settings name for the
// audience (the projector), and every other window that opens on that
// screen (lists, settings, questions) is moved to the operator's screen.
// With one screen, or no choice, it does nothing.
class AudienceScreen : public QObject {
    Q_OBJECT
public:
    explicit AudienceScreen(QWidget* stage);

    // The connected screens as the choice sees them, in the system's order.
    static QList<ScreenInfo> screens();
    // Chooses afresh from the configuration and the connected screens;
    // true when the audience's screen changed (the stage must move).
    bool update();
    // Null when nothing changes.
    QScreen* audience() const { return m_audience; }
    QScreen* admin() const { return m_admin; }
    // Puts `window` on the operator's screen when it stands on the audience's.
    void keepOffStage(QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_stage;
    QPointer<QScreen> m_audience;
    QPointer<QScreen> m_admin;
};

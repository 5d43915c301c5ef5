#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Which screen the audience sees and which one the operator works on. Pure,
// so that the choice is tested without screens.
struct ScreenInfo {
    QString name; // as the system names it (the configuration keeps it)
    QRect geometry;
    bool primary = false;
};

struct ScreenChoice {
    int audience = -1; // the draw screen's, full screen; -1: nothing changes
    int admin = -1;    // every other window's
};

// With one screen, no choice, or a chosen screen that is not connected,
// nothing changes (-1, -1). Otherwise the draw screen goes to the chosen
// screen and the other windows to the primary one, or to the first other
// screen when the primary is the audience's.
ScreenChoice chooseScreens(const QList<ScreenInfo>& screens, const QString& audienceName);

// The text the settings window lists for a screen: "屏幕 2：HDMI-1（1920×1080）".
QString screenLabel(const ScreenInfo& screen, int index);

/*
 * Picks the audience and admin screen indices and formats each screen's settings label.
 * chooseScreens returns the default {-1, -1} whenever nothing should change.
 */
#include "core/draw/ScreenChoice.h"

ScreenChoice chooseScreens(const QList<ScreenInfo>& screens, const QString& audienceName) {
    if (screens.size() < 2 || audienceName.isEmpty())
        return {};
    int audience = -1;
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].name == audienceName) {
            audience = i;
            break;
        }
    if (audience < 0)
        return {}; // the projector is not connected today
    int admin = -1;
    // A primary screen other than the audience's is preferred. The second loop runs only when
    // there is none and takes the lowest other index; with at least two screens, an admin screen
    // is always found.
    for (int i = 0; i < screens.size() && admin < 0; ++i)
        if (i != audience && screens[i].primary)
            admin = i;
    for (int i = 0; i < screens.size() && admin < 0; ++i)
        if (i != audience)
            admin = i;
    return {audience, admin};
}

QString screenLabel(const ScreenInfo& screen, int index) {
    // The index is zero-based but shown one-based, so index 1 reads "屏幕 2".
    QString label = QStringLiteral("屏幕 ") + QString::number(index + 1) + QStringLiteral("：") +
                    screen.name + QStringLiteral("（") + QString::number(screen.geometry.width()) +
                    QStringLiteral("×") + QString::number(screen.geometry.height()) +
                    QStringLiteral("）");
    if (screen.primary)
        label += QStringLiteral(" 主屏幕");
    return label;
}

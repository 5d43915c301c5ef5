/*
 * Keeps the projector screen for the draw window. update asks chooseScreens for an audience screen
 * and an operator screen, using the connected screens and the setting. An application-wide event
 * filter then moves each top-level window that is about to show on the audience's screen over to
 * the operator's. keepOffStage does the moving and is also called directly for windows that are
 * already open.
 */
#include "ui/draw/AudienceScreen.h"

#include "core/settings/Settings.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

AudienceScreen::AudienceScreen(QWidget* stage) : QObject(stage), m_stage(stage) {
    // The filter is installed on the application, so it sees the Show events of every widget in
    // the program.
    qApp->installEventFilter(this);
}

QList<ScreenInfo> AudienceScreen::screens() {
    QList<ScreenInfo> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens())
        out << ScreenInfo{s->name(), s->geometry(), s == primary};
    return out;
}

bool AudienceScreen::update() {
    const QList<QScreen*> all = QGuiApplication::screens();
    const ScreenChoice choice = chooseScreens(
        screens(), Settings::readText(Settings::AudienceScreen, Settings::Reader::DrawScreen));
    // The indexes refer to the list from screens(), which walks QGuiApplication::screens() in the
    // same order, so they index `all` directly; a negative index means no screen.
    QScreen* audience = choice.audience >= 0 ? all[choice.audience] : nullptr;
    m_admin = choice.admin >= 0 ? all[choice.admin] : nullptr;
    // Only the audience screen decides the result; a change of the operator's screen alone returns
    // false.
    const bool changed = audience != m_audience;
    m_audience = audience;
    return changed;
}

void AudienceScreen::keepOffStage(QWidget* window) const {
    if (!m_audience || !m_admin || window == m_stage)
        return;
    const QRect frame = window->frameGeometry();
    // A dialog of the draw screen would be centred over it: it goes too.
    const QWidget* parent = window->parentWidget();
    const bool overStage = parent && parent->window() == m_stage;
    // A window that is not a dialog of the stage moves only when its centre lies on the audience's
    // screen.
    if (!overStage && !m_audience->geometry().contains(frame.center()))
        return;
    const QRect room = m_admin->availableGeometry();
    QRect moved = frame;
    moved.moveCenter(room.center());
    // The title bar stays reachable on a small screen.
    moved.moveTop(std::max(room.top(), moved.top()));
    moved.moveLeft(std::max(room.left(), moved.left()));
    window->move(moved.topLeft());
}

bool AudienceScreen::eventFilter(QObject* watched, QEvent* event) {
    // A window is placed before it is mapped: it never flashes on the projector.
    if (event->type() == QEvent::Show && m_audience && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && w != m_stage && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen)
            keepOffStage(w);
    }
    return QObject::eventFilter(watched, event);
}

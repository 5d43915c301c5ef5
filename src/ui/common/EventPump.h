#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Keeps the screen repainting during long loops without paying for an event
// round on every single item.
class EventPump {
public:
    EventPump() { m_timer.start(); }
    void operator()() {
        if (m_timer.elapsed() >= 15) {
            QCoreApplication::processEvents();
            m_timer.restart();
        }
    }

private:
    QElapsedTimer m_timer;
};

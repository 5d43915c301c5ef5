#pragma once

#include "core/store/Store.h"

#include <QString>
#include <QStringList>

// The sound cues of the draw.
enum class DrawCue { Rolling, Stopped, Results };

// What the draw controller needs from a screen. The draw screen implements it
// with widgets; the flow tests implement it with a recorder.
class DrawView {
public:
    virtual ~DrawView() = default;

    // The centre shows the prompt to press Space; no pick stays on the screen.
    virtual void showReadyPrompt() = 0;
    // A round's picks in the centre; `winners` once they are recorded.
    virtual void showPicks(const QStringList& picks, bool winners) = 0;
    // The status line; `centred` places it anew, else it keeps its place.
    virtual void showStatus(const QString& text, bool centred) = 0;
    // The prize's caption and picture; nullptr takes them off the screen.
    virtual void showPrize(const Prize* prize) = 0;
    // Main title, subtitle and status line.
    virtual void showTitles(bool show) = 0;
    // The results scroll up the screen with `text`.
    virtual void showResults(const QString& text) = 0;
    // The results on the screen change (a void meanwhile), without a restart.
    virtual void updateResults(const QString& text) = 0;
    // The results view ends: scrolling stops.
    virtual void leaveResults() = 0;
    // The rolling timer on or off.
    virtual void setRolling(bool rolling) = 0;
    virtual void setMenuState(bool canShowResults, bool canReturn) = 0;
    virtual void playCue(DrawCue cue) = 0;
    virtual void stopCue() = 0;
    // A question; `destructive` ones answer No to Enter and Space.
    virtual bool ask(const QString& question, bool destructive) = 0;
    virtual void tellError(const QString& text) = 0;
    virtual void tellInfo(const QString& text) = 0;
    virtual void tellMessage(const QString& text) = 0;
    // From the start of a round until its winners are recorded.
    virtual void tellRoundRunning(bool running) = 0;
    // Keeps the screen painting during a long loop.
    virtual void keepAlive() = 0;
    // The main title's text (the results start with it).
    virtual QString mainTitle() const = 0;
};

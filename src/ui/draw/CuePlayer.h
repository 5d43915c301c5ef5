#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMediaPlayer;
class QAudioOutput;

// The one player of the draw screen's sound cues. A new cue replaces the one
// playing. A file that is missing or cannot be played is simply not heard:
// nothing here ever stops the draw.
class CuePlayer : public QObject {
    Q_OBJECT
public:
    explicit CuePlayer(QObject* parent = nullptr);
    ~CuePlayer() override;

    // Tests (and machines without sound) use a back end that plays nothing
    // but keeps the player's state; call before players are created.
    static void useSilentBackend(bool silent);

    // Opens the file (closing whatever was open), rewinds it and plays it.
    void play(const QString& path);
    void stop();

    bool isPlaying() const { return m_playing; }
    QString currentFile() const { return m_file; }
    // What was asked of the player, oldest first: "play <path>" and "stop".
    const QStringList& history() const { return m_history; }
    // Silent back end: the playing cue reaches its end.
    void simulateEndOfMedia();

Q_SIGNALS:
    // A playback has played to its end.
    void completed();

private:
    void onEndOfMedia();

    bool m_silent;
    bool m_playing = false;
    QString m_file;
    QStringList m_history;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
};

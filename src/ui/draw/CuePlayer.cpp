/*
 * Plays one sound file at a time and keeps a playing flag, either on a media player or, with the
 * silent back end, as state alone. Each play and stop is added to the history. The end of a
 * playback, real or simulated, clears the flag and emits completed.
 */
#include "ui/draw/CuePlayer.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace {
bool& silentDefault() {
    static bool s = false;
    return s;
}
} // namespace

// The silent choice is fixed at construction, so a later change affects only new players.
CuePlayer::CuePlayer(QObject* parent) : QObject(parent), m_silent(silentDefault()) {}

CuePlayer::~CuePlayer() = default;

void CuePlayer::useSilentBackend(bool silent) {
    silentDefault() = silent;
}

void CuePlayer::play(const QString& path) {
    m_history << QStringLiteral("play ") + path;
    m_file = path;
    // A cue counts as playing only when its path is an existing regular file.
    m_playing = QFileInfo(path).isFile();
    if (m_silent)
        return;
    if (!m_player) {
        // Created on first use: the media back end is slow to start.
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia)
                        onEndOfMedia();
                });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString&) { m_playing = false; });
    }
    m_player->stop();
    if (!m_playing) {
        m_player->setSource(QUrl());
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(QDir::cleanPath(path)));
    m_player->setPosition(0);
    m_player->play();
}

void CuePlayer::stop() {
    m_history << QStringLiteral("stop");
    m_playing = false;
    if (m_player)
        m_player->stop();
}

void CuePlayer::simulateEndOfMedia() {
    if (m_playing)
        onEndOfMedia();
}

void CuePlayer::onEndOfMedia() {
    m_playing = false;
    Q_EMIT completed();
}

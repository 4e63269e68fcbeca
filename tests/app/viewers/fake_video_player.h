/*
 * Stands in for a real player in viewer tests: the overrides write to public fields and most
 * getters read them back, so a test can both inspect the calls and set the state. Nothing advances
 * by itself, not even the position while playing.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "viewers/video_player.h"

namespace velaro::app::testing {

// A player that plays nothing: it records what it was told and reports the
// values the test sets; a failing one opens nothing.
class FakeVideoPlayer final : public VideoPlayer {
 public:
  QCoro::Task<void> open(QString path) override {
    // Stored before the throw, so a failed attempt still shows its path.
    opened = path;
    if (failing) throw std::runtime_error("cannot play");
    co_return;
  }
  void play() override {
    playingNow = true;
    ended = false;
    calls.append(QStringLiteral("play"));
    emit changed();
  }
  void pause() override {
    playingNow = false;
    calls.append(QStringLiteral("pause"));
    emit changed();
  }
  QCoro::Task<void> seek(qint64 ms) override {
    seeks.append(ms);
    // Unlike play() and pause(), a seek emits no changed().
    position = ms;
    ended = false;
    co_return;
  }
  void setVolume(qreal value) override {
    level = value;
    emit changed();
  }
  bool playing() const override { return playingNow; }
  bool completed() const override { return ended; }
  qint64 positionMs() const override { return position; }
  qint64 durationMs() const override { return length; }
  qreal volume() const override { return level; }
  qreal aspect() const override { return 16.0 / 9.0; }
  void setVideoSink(QVideoSink*) override {}

  // Playback reached the end.
  void finish() {
    // position stays where it was; the two flags alone show the end.
    playingNow = false;
    ended = true;
    emit changed();
  }

  bool failing = false;
  QString opened;
  bool playingNow = false;
  bool ended = false;
  qint64 position = 0;
  qint64 length = 60'000;
  qreal level = 1;
  QStringList calls;
  QList<qint64> seeks;
};

}  // namespace velaro::app::testing

#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QVideoSink;

// The platform's video playback, as the viewers' video pages use it: one
// player for one local file. UI thread only.
namespace velaro::app {

class VideoPlayer : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Loads the file; fails when it cannot be played here.
  virtual QCoro::Task<void> open(QString path) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual QCoro::Task<void> seek(qint64 ms) = 0;
  virtual void setVolume(qreal volume) = 0;

  virtual bool playing() const = 0;
  // Reached the end since the last play.
  virtual bool completed() const = 0;
  virtual qint64 positionMs() const = 0;
  virtual qint64 durationMs() const = 0;
  virtual qreal volume() const = 0;
  // Width over height; 0 while unknown.
  virtual qreal aspect() const = 0;
  // Where the picture is drawn (a VideoOutput's sink); none stops drawing.
  virtual void setVideoSink(QVideoSink* sink) = 0;

 signals:
  // Any of the values above changed.
  void changed();
};

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;

// Qt Multimedia's player with an audio output.
std::unique_ptr<VideoPlayer> makeQtVideoPlayer();

}  // namespace velaro::app

#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

// The platform's audio player as voice playback uses it.
namespace velaro::app::voice {

class VoicePlayer : public QObject {
  Q_OBJECT
 public:
  // Starts playing the file without waiting for its end; fails when the
  // file cannot be played.
  virtual QCoro::Task<void> play(QString path) = 0;
  virtual void pause() = 0;
  // Plays on from where it stands.
  virtual void resume() = 0;
  virtual void dispose() = 0;

 signals:
  // The clip played to its end.
  void completed();
};

}  // namespace velaro::app::voice

#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>
#include <functional>

#include "runtime/clock.h"
#include "services/calls/audio_routes.h"

// What the audio output button of a call's controls shows: a plain
// earpiece and loudspeaker switch, or, once a wired or Bluetooth output is
// listed, the sheet of every output with the one in use ticked. The
// loudspeaker goes through the call; every other output through the router.
namespace velaro::app::calls {

class CallSpeakerModel : public QObject {
  Q_OBJECT
  // "earpiece", "speaker", "bluetooth" or "wired": the output shown.
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(bool speakerOn READ speakerOn NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  // The open sheet's rows: kind, label, current.
  Q_PROPERTY(QVariantList sheet READ sheet NOTIFY sheetChanged)

 public:
  using SpeakerAction = std::function<QCoro::Task<void>(bool)>;

  // The router outlives the model.
  CallSpeakerModel(AudioRouter& router, Clock& clock, SpeakerAction onSpeaker, QObject* parent = nullptr);
  ~CallSpeakerModel() override;

  void setSpeaker(bool on);
  void setEnabled(bool enabled);

  QString kind() const;
  bool speakerOn() const { return speaker_; }
  QString caption() const;
  bool enabled() const { return enabled_; }
  QVariantList sheet() const;
  bool hasHeadset() const;
  // What shows as in use: the loudspeaker while it is on, else the router's
  // current output unless that is the loudspeaker, else the earpiece.
  std::optional<AudioRoute> current() const;

  Q_INVOKABLE void tap();
  // A row of the open sheet, by its index; a dismissed sheet chooses none.
  Q_INVOKABLE void choose(int row);
  Q_INVOKABLE void dismiss();

 signals:
  void changed();
  void sheetChanged();
  void sheetRequested();

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> tapped();
  QCoro::Task<void> chosen(AudioRoute route);

  AudioRouter& router_;
  Clock& clock_;
  SpeakerAction onSpeaker_;
  AudioRoutes loaded_;
  QList<AudioRoute> sheetRoutes_;
  std::optional<AudioRoute> sheetCurrent_;
  bool speaker_ = false;
  bool enabled_ = true;
  int listener_ = -1;
};

}  // namespace velaro::app::calls

#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "runtime/clock.h"
#include "screens/composer/voice_changer_sheet.h"
#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"
#include "voice/voice_player.h"
#include "voice/voice_recording.h"

namespace velaro::app {

// A voice of the native voice effect: its preset name, its label (a
// localisation key) and the name of its drawn icon.
struct VoicePreset {
  const char* id;
  const char* label;
  const char* icon;
};

inline constexpr std::array<VoicePreset, 6> voiceChangerPresets{{
    {"loli", "萝莉", "bow"},
    {"uncle", "大叔", "moustache"},
    {"hk_witty", "港腔·无厘头", "wink"},
    {"hk_honest", "港腔·老拍档", "pair"},
    {"robot", "机器人", "robot"},
    {"monster", "怪兽", "monster"},
}};

// The length of a WAV from its 44-byte header: the rest counts as sound at
// the header's rate, channels and bits; 0 when the header says no sound.
qint64 wavDurationMs(const QByteArray& wav);

// What the voice changer records and plays with; all outlive it.
struct VoiceChangerDevices {
  // Changes a WAV into the preset's voice; throws when the effect fails.
  using Effect = std::function<QCoro::Task<QByteArray>(QByteArray wav, QString preset)>;
  voice::VoiceRecorder& recorder;  // in its WAV mode
  std::function<std::unique_ptr<voice::VoicePlayer>()> newPlayer;
  voice::VoiceFx& fx;
  Effect effect;
  Clock& clock;
  voice::VoiceRecording::FolderProvider folder;  // empty: the voice folder
};

// Records one clip of at most a minute, turns it into the chosen preset's
// voice and plays that preview; "发送" closes with the changed clip. A
// newer run (another preset, a re-record) drops what an older one brings
// back, and closing leaves no preview file behind.
class VoiceChangerModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the composer")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QVariantList presets READ presets NOTIFY textsChanged)
  Q_PROPERTY(QString rerecordLabel READ rerecordLabel NOTIFY textsChanged)
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY textsChanged)
  Q_PROPERTY(QString preset READ preset NOTIFY changed)
  Q_PROPERTY(bool recordButton READ recordButton NOTIFY changed)
  Q_PROPERTY(bool recordingNow READ recordingNow NOTIFY changed)
  Q_PROPERTY(bool processing READ processing NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool playing READ playing NOTIFY changed)

 public:
  enum class Phase { idle, recording, processing, ready, sending };

  VoiceChangerModel(VoiceChangerDevices devices, std::function<QCoro::Task<void>()> stopPlayback, UiHost& ui,
                    QObject* parent);
  ~VoiceChangerModel() override;

  QString kind() const override { return QStringLiteral("voice-changer"); }
  QString title() const;
  // {"id", "label", "icon"} per preset, in display order.
  QVariantList presets() const;
  QString rerecordLabel() const;
  QString sendLabel() const;
  QString preset() const { return preset_; }
  Phase phase() const { return phase_; }
  // The round record button shows until a clip is there.
  bool recordButton() const { return phase_ == Phase::idle || phase_ == Phase::recording; }
  bool recordingNow() const { return phase_ == Phase::recording; }
  bool processing() const { return phase_ == Phase::processing; }
  // Re-record, play and send are enabled.
  bool ready() const { return phase_ == Phase::ready; }
  // The line under the presets for the phase.
  QString statusText() const;
  bool playing() const { return playing_; }
  // The preview file now on disk; empty for none.
  QString previewPath() const { return previewPath_; }

  // The round button: starts recording when idle, stops it while recording.
  Q_INVOKABLE void record();
  Q_INVOKABLE void pick(const QString& id);
  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void rerecord();
  Q_INVOKABLE void send();

  QCoro::Task<void> start();
  QCoro::Task<void> stop();
  QCoro::Task<void> process();
  QCoro::Task<void> sendNow();

  static ChangedVoiceToSend changedOf(const QVariant& result) { return result.value<ChangedVoiceToSend>(); }

 signals:
  void changed();

 private:
  bool alive() const { return isOpen(); }
  void setPhase(Phase phase);
  voice::VoicePlayer& player();
  void pausePlayer();
  QCoro::Task<void> play();
  void deletePreview();
  // Stops what runs and deletes what was made, once the dialog closes.
  void release();

  VoiceChangerDevices devices_;
  std::function<QCoro::Task<void>()> stopPlayback_;
  UiHost& ui_;
  std::shared_ptr<voice::VoiceRecording> recording_;
  std::unique_ptr<voice::VoicePlayer> player_;
  Timer ticker_;
  Phase phase_ = Phase::idle;
  bool starting_ = false;
  bool stopping_ = false;
  QString preset_ = QString::fromLatin1(voiceChangerPresets[0].id);
  std::optional<voice::VoiceClip> clip_;
  std::optional<QByteArray> fxBytes_;
  QString fxPreset_;
  QString previewPath_;
  bool playing_ = false;
  int generation_ = 0;
  bool released_ = false;
};

}  // namespace velaro::app

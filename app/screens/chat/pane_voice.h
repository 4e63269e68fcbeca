#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "screens/chat/pane_services.h"
#include "screens/composer/composer_model.h"
#include "screens/composer/drop_area_model.h"
#include "voice/gst_voice_recorder.h"
#include "voice/voice_playback.h"

namespace velaro::app {

// The voice of a conversation pane or a note: one clip plays at a time in
// it, and its composer or note records with the recorder, stopping the clip
// first.
class PaneVoice {
 public:
  PaneVoice(Clock& clock, HostChannels& channels);

  voice::VoicePlayback& playback() { return playback_; }
  voice::VoiceRecorder& recorder() { return recorder_; }
  // Before the pane's bubbles go: no clip plays on.
  void dispose() { playback_.dispose(); }

  // What every pane's composer is given: this voice, the clock, its draft
  // kept under draftKey, the window's devices and the files dropped on the
  // drop area.
  void setUpComposer(ComposerModel& composer, const PaneServices& services, const AccountPtr& account,
                     const QString& draftKey, DropAreaModel& dropArea);

 private:
  QCoro::Task<void> stopPlayback();

  Clock& clock_;
  voice::VoicePlayback playback_;
  voice::GstVoiceRecorder recorder_;
};

}  // namespace velaro::app

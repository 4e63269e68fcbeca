#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include "ui/ui_host.h"
#include "voice/voice_playback.h"

namespace velaro::app::favorites {

// Plays or pauses a favorite's or a note's voice clip on its page's
// playback, one clip at a time; a muted device or a clip that cannot play
// is told while the page is there.
QCoro::Task<void> toggleClip(voice::VoicePlayback& playback, UiHost& ui, QPointer<QObject> page, MediaInfo clip,
                             voice::VoicePlayback::Load load);

}  // namespace velaro::app::favorites

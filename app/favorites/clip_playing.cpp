/*
 * Starts or pauses one clip and shows a snack for zero volume or failed playback, checking after
 * each wait that the page still exists.
 */
#include "favorites/clip_playing.h"

#include <exception>

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app::favorites {

QCoro::Task<void> toggleClip(voice::VoicePlayback& playback, UiHost& ui, QPointer<QObject> page, MediaInfo clip,
                             voice::VoicePlayback::Load load) {
  const bool playingNow = playback.currentKey() == clip.url && playback.playing();
  // The volume is asked for only when the clip is about to start, not when pausing.
  if (!playingNow && co_await playback.volumeIsZero() && page) showSnack(ui, t(QStringLiteral("媒体音量为 0，请调高音量")));
  // The playback belongs to the page, so it must not be touched once the page is gone.
  if (!page) co_return;
  bool failed = false;
  try {
    co_await playback.toggle(std::move(clip), std::move(load));
  } catch (...) {
    failed = true;
  }
  if (failed && page) showSnack(ui, t(QStringLiteral("播放失败，点击重试")));
}

}  // namespace velaro::app::favorites

#pragma once

#include "chat_actions/viewer_actions.h"
#include "media/chat_file_saving.h"
#include "runtime/clock.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The window's media viewer: a full-window layer in the dialog layer, with
// the platform's save dialog for "保存". UI thread only.
class DesktopMediaViewers final : public MediaViewerHost {
 public:
  DesktopMediaViewers(WindowUiHost& ui, Clock& clock, media::SaveTargetPicker pickSaveTarget,
                      media::ChatFileOpener* files)
      : ui_(ui), clock_(&clock), pickSaveTarget_(std::move(pickSaveTarget)), files_(files) {}

  QCoro::Task<void> showMediaViewer(MediaViewerRequest request) override;
  // Viewers opened from now on tell today's times by it.
  void setClock(Clock& clock) { clock_ = &clock; }

 private:
  WindowUiHost& ui_;
  Clock* clock_;
  media::SaveTargetPicker pickSaveTarget_;
  media::ChatFileOpener* files_;
};

}  // namespace velaro::app

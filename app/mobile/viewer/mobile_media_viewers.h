#pragma once

#include "chat_actions/viewer_actions.h"
#include "media/gallery_saver.h"
#include "mobile/viewer/mobile_media_viewer_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The phone's media viewer over the window, saving into the gallery (the
// user's Pictures and Videos folders here). UI thread only.
class MobileMediaViewers final : public MediaViewerHost {
 public:
  MobileMediaViewers(WindowUiHost& ui, Clock& clock, media::ChatFileOpener* files)
      : ui_(ui), clock_(&clock), files_(files) {}

  QCoro::Task<void> showMediaViewer(MediaViewerRequest request) override;
  void setClock(Clock& clock) { clock_ = &clock; }

 private:
  WindowUiHost& ui_;
  Clock* clock_;
  media::ChatFileOpener* files_;
  media::FolderMediaSaver gallery_;
};

}  // namespace velaro::app

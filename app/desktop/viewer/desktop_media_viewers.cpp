/*
 * Builds a viewer model for the request, with the UI host as its QObject parent, and waits on the
 * host's show().
 */
#include "desktop/viewer/desktop_media_viewers.h"

#include "desktop/viewer/media_viewer_model.h"
#include "viewers/viewer_video_page.h"

namespace velaro::app {

QCoro::Task<void> DesktopMediaViewers::showMediaViewer(MediaViewerRequest request) {
  auto* viewer =
      new MediaViewerModel(std::move(request), ui_, *clock_, pickSaveTarget_, videoPageServices(*clock_, files_), &ui_);
  co_await ui_.show(viewer);
}

}  // namespace velaro::app

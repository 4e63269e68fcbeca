/*
 * Shows a media request full screen: it wraps the request and the services in a model parented to
 * the UI host, then waits on that host's show.
 */
#include "mobile/viewer/mobile_media_viewers.h"

#include "store/private_temp.h"

namespace velaro::app {

QCoro::Task<void> MobileMediaViewers::showMediaViewer(MediaViewerRequest request) {
  // The clock is bound here, so setClock affects later viewers only.
  MobileMediaViewerModel::Services services{.ui = ui_,
                                            .clock = *clock_,
                                            .gallery = &gallery_,
                                            .temp = appTempDirectory,
                                            .video = videoPageServices(*clock_, files_)};
  auto* viewer = new MobileMediaViewerModel(std::move(request), std::move(services), &ui_);
  co_await ui_.show(viewer);
}

}  // namespace velaro::app

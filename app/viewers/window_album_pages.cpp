/*
 * Builds an album page for the request and waits while the host shows it; a request without
 * messages shows nothing.
 */
#include "viewers/window_album_pages.h"

#include <QGuiApplication>

#include "store/private_temp.h"
#include "ui/gui_application.h"
#include "viewers/album_page_model.h"

namespace velaro::app {

QCoro::Task<void> WindowAlbumPages::showAlbumPage(AlbumPageRequest request) {
  if (request.messages.isEmpty()) co_return;
  AlbumPageModel::Services services{.ui = ui_,
                                    .gallery = &gallery_,
                                    .temp = appTempDirectory,
                                    .thumbs = thumbs_,
                                    .pixelRatio = guiApplication() ? guiApplication()->devicePixelRatio() : 1.0};
  auto* page = new AlbumPageModel(std::move(request), std::move(services), &ui_);
  co_await ui_.show(page);
}

}  // namespace velaro::app

#pragma once

#include <QPointer>

#include "chat_actions/album_pages.h"
#include "media/gallery_saver.h"
#include "media/video_thumb_cache.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// Album pages over the window, saving into the gallery (the user's Pictures
// and Videos folders here). UI thread only.
class WindowAlbumPages final : public AlbumPages {
 public:
  WindowAlbumPages(WindowUiHost& ui, VideoThumbCache* thumbs) : ui_(ui), thumbs_(thumbs) {}

  QCoro::Task<void> showAlbumPage(AlbumPageRequest request) override;

 private:
  WindowUiHost& ui_;
  QPointer<VideoThumbCache> thumbs_;
  media::FolderMediaSaver gallery_;
};

}  // namespace velaro::app

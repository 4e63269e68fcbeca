#pragma once

#include "media/chat_file_saving.h"
#include "media/in_app_viewers.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The in-app PDF, text and picture viewers over the window, saving through the
// platform's save dialog. UI thread only.
class WindowFileViewers final : public media::InAppFileViewers {
 public:
  WindowFileViewers(WindowUiHost& ui, media::SaveTargetPicker pick) : ui_(ui), pick_(std::move(pick)) {}

  QCoro::Task<void> showPdf(QByteArray bytes, MediaInfo media) override;
  QCoro::Task<void> showText(QByteArray bytes, MediaInfo media) override;
  QCoro::Task<void> showImage(QByteArray bytes) override;

 private:
  WindowUiHost& ui_;
  media::SaveTargetPicker pick_;
};

}  // namespace velaro::app

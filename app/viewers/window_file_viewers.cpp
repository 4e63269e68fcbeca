/*
 * Each method builds the model for one kind of file and finishes when the host's show does; the
 * PDF and text models also receive the picker for save targets, the picture model does not.
 */
#include "viewers/window_file_viewers.h"

#include "viewers/file_viewer_models.h"

namespace velaro::app {

QCoro::Task<void> WindowFileViewers::showPdf(QByteArray bytes, MediaInfo media) {
  auto* viewer = new PdfViewerModel(std::move(bytes), std::move(media), ui_, pick_, &ui_);
  co_await ui_.show(viewer);
}

QCoro::Task<void> WindowFileViewers::showText(QByteArray bytes, MediaInfo media) {
  auto* viewer = new TextFileModel(std::move(bytes), std::move(media), ui_, pick_, &ui_);
  co_await ui_.show(viewer);
}

QCoro::Task<void> WindowFileViewers::showImage(QByteArray bytes) {
  auto* viewer = new ImageViewerModel(bytes, &ui_);
  co_await ui_.show(viewer);
}

}  // namespace velaro::app

/*
 * Holds the models behind the in-app PDF, text and picture viewers. The file viewers keep the
 * whole file in bytes_, from which saving, the PDF document and the shown text are all fed. The
 * PDF model loads its document from a buffer over those bytes, and each PdfPageItem renders its
 * page from that shared document when painted.
 */
#include "viewers/file_viewer_models.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QStringDecoder>
#include <cmath>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/bubble/picture_cache.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// Enough to zoom into a screenful.
constexpr int kLargestPicture = 4096;

}  // namespace

FileViewerModel::FileViewerModel(QByteArray bytes, MediaInfo media, UiHost& ui, media::SaveTargetPicker pick,
                                 QObject* parent)
    : DialogModel(parent), bytes_(std::move(bytes)), media_(std::move(media)), ui_(ui), pick_(std::move(pick)) {}

// A closed viewer stays silent, even while its object still exists.
void FileViewerModel::snack(const QString& text) {
  if (isOpen()) showSnack(ui_, text);
}

void FileViewerModel::save() {
  // Without a picker there is nowhere to save to, so the call does nothing.
  if (pick_) startDetached(saveNow(), QStringLiteral("save viewed file"));
}

// The model may be destroyed while the save dialog is open. The failure is therefore kept in a
// local, and self is checked before any member is used to report it.
QCoro::Task<void> FileViewerModel::saveNow() {
  QPointer<FileViewerModel> self(this);
  std::exception_ptr failure;
  try {
    co_await media::saveBytesAs(bytes_, media_.name, pick_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self && failure) snack(t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
}

PdfViewerModel::PdfViewerModel(QByteArray bytes, MediaInfo media, UiHost& ui, media::SaveTargetPicker pick,
                               QObject* parent)
    : FileViewerModel(std::move(bytes), std::move(media), ui, std::move(pick), parent),
      document_(std::make_unique<QPdfDocument>()) {
  // Reads the member, as the parameter was moved into the base. The data must be set before the
  // buffer opens.
  buffer_.setData(bytes_);
  buffer_.open(QIODevice::ReadOnly);
  connect(document_.get(), &QPdfDocument::pageCountChanged, this, &PdfViewerModel::changed);
  connect(document_.get(), &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
    if (status == QPdfDocument::Status::Error) snack(t(QStringLiteral("这个文件打不开")));
    emit changed();
  });
  // Loaded last, so that status and page count changes during the load already reach the handlers.
  document_->load(&buffer_);
}

PdfViewerModel::~PdfViewerModel() { document_->close(); }

// Reports 0 unless the document is ready, so the indicator stays empty while loading and after an
// error.
int PdfViewerModel::pageCount() const {
  return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0;
}

void PdfViewerModel::setCurrentPage(int page) {
  // Pages count from 1 here: with 12 pages, 15 becomes 12 and 0 becomes 1. The inner max keeps the
  // bounds in order while there are no pages.
  page = std::clamp(page, 1, std::max(1, pageCount()));
  if (page == current_) return;
  current_ = page;
  emit changed();
}

QString PdfViewerModel::indicator() const {
  if (pageCount() < 1) return {};
  return QStringLiteral("%1 / %2").arg(current_).arg(pageCount());
}

qreal PdfViewerModel::pageAspect(int page) const {
  const QSizeF size = document_->pagePointSize(page);
  return size.height() > 0 ? size.width() / size.height() : 0;
}

void PdfPageItem::setViewer(PdfViewerModel* viewer) {
  viewer_ = viewer;
  emit pageChanged();
  update();
}

void PdfPageItem::setPage(int page) {
  if (page == page_) return;
  page_ = page;
  emit pageChanged();
  update();
}

// Renders in device pixels to stay sharp: a width of 100.5 at ratio 1.5 gives 151. The page number
// goes to the document unchanged and counts from 0, unlike currentPage.
void PdfPageItem::paint(QPainter* painter) {
  if (!viewer_ || width() < 1 || height() < 1) return;
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const QSize size(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
  QImage image = viewer_->document()->render(page_, size);
  // Without the ratio the image would be drawn larger than the item by that factor.
  image.setDevicePixelRatio(ratio);
  // Rendered pages can be transparent where nothing is printed, so the paper is painted first.
  painter->fillRect(boundingRect(), Qt::white);
  painter->drawImage(QPointF(0, 0), image);
}

TextFileModel::TextFileModel(QByteArray bytes, MediaInfo media, UiHost& ui, media::SaveTargetPicker pick,
                             QObject* parent)
    : FileViewerModel(std::move(bytes), std::move(media), ui, std::move(pick), parent) {}

QString TextFileModel::text() const {
  // A new decoder for each call carries over no state from a sequence cut at the size limit.
  QStringDecoder utf8(QStringDecoder::Utf8);
  return utf8(bytes_.left(kShownBytes));
}

ImageViewerModel::ImageViewerModel(const QByteArray& bytes, QObject* parent)
    : DialogModel(parent), picture_(decodePicture(bytes, kLargestPicture)) {}

}  // namespace velaro::app

#include "moc_file_viewer_models.cpp"

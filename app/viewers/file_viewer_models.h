#pragma once

#include <qcoro/qcorotask.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <QQuickPaintedItem>
#include <memory>

#include "bindings/messaging_records.h"
#include "media/chat_file_saving.h"
#include "media/in_app_viewers.h"
#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What both file viewers share: the file's name as title, and a save
// button that offers the save dialog for the whole file.
class FileViewerModel : public DialogModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)

 public:
  FileViewerModel(QByteArray bytes, MediaInfo media, UiHost& ui, media::SaveTargetPicker pick, QObject* parent);

  QString title() const { return media_.name; }
  const QByteArray& bytes() const { return bytes_; }

  // Whether it was saved or cancelled is not told; a failure is.
  Q_INVOKABLE void save();
  QCoro::Task<void> saveNow();
  Q_INVOKABLE void back() { dismiss(); }

 protected:
  void snack(const QString& text);

  QByteArray bytes_;
  MediaInfo media_;
  UiHost& ui_;
  media::SaveTargetPicker pick_;
};

// A PDF shown inside the app: its pages one under the other and which page
// is in view. A document that cannot be read says so once.
class PdfViewerModel : public FileViewerModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened when the system cannot open a PDF")
  Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
  Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY changed)
  // "3 / 12" once there are pages, else empty.
  Q_PROPERTY(QString indicator READ indicator NOTIFY changed)

 public:
  PdfViewerModel(QByteArray bytes, MediaInfo media, UiHost& ui, media::SaveTargetPicker pick,
                 QObject* parent = nullptr);
  ~PdfViewerModel() override;

  QString kind() const override { return QStringLiteral("pdf-viewer"); }
  int pageCount() const;
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  QString indicator() const;
  QPdfDocument* document() const { return document_.get(); }
  // Width over height of a page; 0 for none.
  Q_INVOKABLE qreal pageAspect(int page) const;

 signals:
  void changed();

 private:
  QBuffer buffer_;
  std::unique_ptr<QPdfDocument> document_;
  int current_ = 1;
};

// One page of a PDF viewer, drawn at the item's size.
class PdfPageItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(PdfPage)
  Q_PROPERTY(PdfViewerModel* viewer READ viewer WRITE setViewer NOTIFY pageChanged)
  Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)

 public:
  explicit PdfPageItem(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}
  PdfViewerModel* viewer() const { return viewer_; }
  void setViewer(PdfViewerModel* viewer);
  int page() const { return page_; }
  void setPage(int page);
  void paint(QPainter* painter) override;

 signals:
  void pageChanged();

 private:
  PdfViewerModel* viewer_ = nullptr;
  int page_ = 0;
};

// A text file shown inside the app: its first mebibyte as UTF-8, damaged
// sequences replaced, with a note when the rest is left out.
class TextFileModel : public FileViewerModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened when the system cannot open a text file")
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(bool truncated READ truncated CONSTANT)

 public:
  static constexpr qsizetype kShownBytes = 1'048'576;

  TextFileModel(QByteArray bytes, MediaInfo media, UiHost& ui, media::SaveTargetPicker pick,
                QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("text-viewer"); }
  QString text() const;
  bool truncated() const { return bytes_.size() > kShownBytes; }
};

// One picture full screen on black, to zoom into; any tap closes it.
class ImageViewerModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the in-app viewers")
  // The decoded picture (a QImage); null when the bytes are no picture.
  Q_PROPERTY(QVariant picture READ picture CONSTANT)
  Q_PROPERTY(bool failed READ failed CONSTANT)

 public:
  explicit ImageViewerModel(const QByteArray& bytes, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("image-viewer"); }
  QVariant picture() const { return QVariant(picture_); }
  bool failed() const { return picture_.isNull(); }
  Q_INVOKABLE void close() { dismiss(); }

 private:
  QImage picture_;
};

}  // namespace velaro::app

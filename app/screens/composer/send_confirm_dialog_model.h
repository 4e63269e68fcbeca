#pragma once

#include <QByteArray>
#include <QSize>
#include <QVariantList>

#include "screens/composer/send_confirm_sheet.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// What is about to be sent, before it goes: one file or a pasted picture
// with its preview, several files as a list with small pictures. Closes
// with true when confirmed.
class SendConfirmDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the composer")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(bool single READ single CONSTANT)
  Q_PROPERTY(QByteArray image READ image CONSTANT)
  Q_PROPERTY(QSize previewSize READ previewSize CONSTANT)
  Q_PROPERTY(QString previewFile READ previewFile CONSTANT)
  Q_PROPERTY(int width READ width CONSTANT)
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)

 public:
  // Files given by path.
  SendConfirmDialogModel(QString title, const QList<media::PickedMedia>& files, QObject* parent);
  // A picture from memory, shown whole.
  SendConfirmDialogModel(QString title, QByteArray image, QObject* parent);

  QString kind() const override { return QStringLiteral("send-confirm"); }
  QString title() const { return title_; }
  // {"name", "size", "kind" ("image", "video", "audio" or "file"), "file",
  // "url"} per file.
  QVariantList rows() const { return rows_; }
  bool single() const { return rows_.size() == 1 || !image_.isEmpty(); }
  QByteArray image() const { return image_; }
  // The one picture's size fitted inside the preview box, never enlarged;
  // empty for anything but a picture.
  QSize previewSize() const { return previewSize_; }
  // The one picture's file; empty for a picture from memory.
  QString previewFile() const { return previewFile_; }
  int width() const { return image_.isEmpty() ? 480 : 568; }
  QString sendLabel() const;
  QString cancelLabel() const;

  // The kind by the MIME type its name suggests.
  static QString mediaKind(const QString& fileName);

  Q_INVOKABLE void send() { finish(true); }
  Q_INVOKABLE void cancel() { dismiss(); }

 private:
  QString title_;
  QVariantList rows_;
  QByteArray image_;
  QSize previewSize_;
  QString previewFile_;
};

}  // namespace velaro::app

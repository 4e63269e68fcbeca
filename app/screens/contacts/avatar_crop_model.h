#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QSizeF>
#include <optional>

#include "media/avatar_crop.h"
#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// Where the crop square lies in the picture's pixels, given the square's
// side on screen, the picture's size there at zoom 1 and the view's zoom and
// offset (how far the picture's top-left corner lies left of and above the
// square's).
media::AvatarCrop avatarCropSquare(QByteArray bytes, QSizeF pictureSize, QSizeF shownSize, double squareSide,
                                  double zoom, double offsetX, double offsetY);

// "裁剪头像": the picture fills a square under a circular mask, the user
// pans and zooms it (1 to 6), and "完成" crops the covered square into a
// small JPEG off the UI thread; the dialog closes with those bytes. A file
// that is no picture shows "这张图片无法使用，请换一张" and never offers "完成".
class AvatarCropModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through showAvatarCrop")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY textsChanged)
  Q_PROPERTY(QString failedText READ failedText NOTIFY textsChanged)
  Q_PROPERTY(bool failed READ failed CONSTANT)
  Q_PROPERTY(QByteArray picture READ picture CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool canFinish READ canFinish NOTIFY busyChanged)
  Q_PROPERTY(double side READ side NOTIFY layoutChanged)
  Q_PROPERTY(QSizeF shownSize READ shownSize NOTIFY layoutChanged)

 public:
  AvatarCropModel(QByteArray bytes, UiHost& ui, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("avatar-crop"); }
  static QString title();
  static QString doneLabel();
  static QString failedText();
  bool failed() const { return !pictureSize_; }
  const QByteArray& picture() const { return bytes_; }
  bool busy() const { return busy_; }
  bool canFinish() const { return pictureSize_ && !busy_; }
  double side() const { return side_; }
  // The picture's size in the square at zoom 1: its shorter edge fits.
  QSizeF shownSize() const { return shownSize_; }

  // The room the frame has; the square is its smaller side less 32, and a
  // new side centres the picture at zoom 1 again.
  Q_INVOKABLE void layOut(double width, double height);
  Q_INVOKABLE void finishCrop(double zoom, double offsetX, double offsetY);

 signals:
  void busyChanged();
  void layoutChanged();

 private:
  QCoro::Task<void> crop(media::AvatarCrop square);
  void setBusy(bool busy);

  QByteArray bytes_;
  UiHost& ui_;
  std::optional<QSizeF> pictureSize_;
  double side_ = 0;
  QSizeF shownSize_;
  bool busy_ = false;
};

// Shows the crop dialog, or on the phone the crop page; the JPEG bytes, or
// none when it was left.
QCoro::Task<std::optional<QByteArray>> showAvatarCrop(WindowUiHost& ui, QByteArray bytes, bool asPage = false);

}  // namespace velaro::app

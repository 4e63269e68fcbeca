#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velaro::app::chat {

// A picture from bytes or a local file, scaled to cover the item and clipped
// to a rounded square (QML "RoundedPicture"); painted, so the clip holds
// with the software renderer too. Bytes win over the file. `ready` is false
// while there is nothing that decodes, so the caller shows its fallback;
// bytes from outside (a site's icon) are decoded only up to `maxSide`
// pixels a side.
class RoundedPictureItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(RoundedPicture)
  Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY sourceChanged)
  Q_PROPERTY(QString file READ file WRITE setFile NOTIFY sourceChanged)
  Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
  Q_PROPERTY(int maxSide READ maxSide WRITE setMaxSide NOTIFY sourceChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

 public:
  explicit RoundedPictureItem(QQuickItem* parent = nullptr);

  QByteArray bytes() const { return bytes_; }
  void setBytes(const QByteArray& bytes);
  QString file() const { return file_; }
  void setFile(const QString& file);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  // 0: any size.
  int maxSide() const { return maxSide_; }
  void setMaxSide(int side);
  bool ready() const { return !image_.isNull(); }

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void cornerRadiusChanged();
  void readyChanged();

 private:
  void decode();

  QByteArray bytes_;
  QString file_;
  double cornerRadius_ = 0;
  int maxSide_ = 0;
  QImage image_;
};

}  // namespace velaro::app::chat

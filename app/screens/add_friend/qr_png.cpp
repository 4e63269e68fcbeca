#include "screens/add_friend/qr_png.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "runtime/errors.h"
#include "screens/cards/qr_matrix.h"

namespace velaro::app {

namespace {

constexpr int kMargin = 48;
constexpr int kQrSide = 640;
constexpr int kNameHeight = 96;

void paintAvatar(QPainter& painter, const QRectF& box, const chat::AvatarFace& face) {
  QImage picture;
  if (face.picture) picture.loadFromData(*face.picture);
  QPainterPath circle;
  circle.addEllipse(box);
  if (!picture.isNull()) {
    painter.save();
    painter.setClipPath(circle);
    painter.drawImage(box, picture);
    painter.restore();
    return;
  }
  painter.fillPath(circle, chat::sidAvatarColor(face.seed));
  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(box.height() * 0.45));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, chat::avatarLetter(face.label));
}

}  // namespace

QByteArray renderQrPng(const QString& uri, const QString& name, const chat::AvatarFace& avatar) {
  const QrMatrix matrix = QrMatrix::encode(uri);
  if (matrix.size == 0) throw StateError(QStringLiteral("QR code too long"));
  QImage image(kQrSide + 2 * kMargin, kQrSide + 2 * kMargin + kNameHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF qr(kMargin, kMargin, kQrSide, kQrSide);
  paintQr(painter, qr, matrix);

  const qreal avatarSide = kQrSide / 10.0;
  const QRectF avatarBox(qr.center().x() - avatarSide / 2, qr.center().y() - avatarSide / 2, avatarSide, avatarSide);
  QPainterPath backing;
  backing.addRoundedRect(avatarBox.adjusted(-8, -8, 8, 8), 8, 8);
  painter.fillPath(backing, Qt::white);
  paintAvatar(painter, avatarBox, avatar);

  QFont font = painter.font();
  font.setPixelSize(36);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // One line within the code's width: a long name ends in "…".
  const QString caption = QFontMetrics(font).elidedText(name, Qt::ElideRight, kQrSide);
  painter.drawText(QRectF(kMargin, kMargin + kQrSide, kQrSide, kNameHeight), Qt::AlignCenter, caption);
  painter.end();

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw StateError(QStringLiteral("PNG encoding failed"));
  return bytes;
}

}  // namespace velaro::app

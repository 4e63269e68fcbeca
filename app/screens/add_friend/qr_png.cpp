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

// A 1024 x 1088 picture: the code in an 832 square with a quiet zone of 96
// around it, the name in the band under it.
constexpr int kMargin = 96;
constexpr int kQrSide = 832;
constexpr int kWidth = kQrSide + 2 * kMargin;
constexpr int kBandTop = kMargin + kQrSide;
constexpr int kBandHeight = 160;
// The white plate under the avatar, and the avatar inside it.
constexpr qreal kPlateSide = 187.2;
constexpr qreal kPlateRadius = 41.6;
constexpr qreal kPlateInset = 10.4;
constexpr int kCaptionPixels = 56;

// A picture fills the square as it is; a letter avatar is its circle.
void paintAvatar(QPainter& painter, const QRectF& box, const chat::AvatarFace& face) {
  QImage picture;
  if (face.picture) picture.loadFromData(*face.picture);
  if (!picture.isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, picture);
    painter.restore();
    return;
  }
  QPainterPath circle;
  circle.addEllipse(box);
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
  QImage image(kWidth, kBandTop + kBandHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF qr(kMargin, kMargin, kQrSide, kQrSide);
  paintQr(painter, qr, matrix);

  const QRectF plate(qr.center().x() - kPlateSide / 2, qr.center().y() - kPlateSide / 2, kPlateSide,
                     kPlateSide);
  QPainterPath backing;
  backing.addRoundedRect(plate, kPlateRadius, kPlateRadius);
  painter.fillPath(backing, Qt::white);
  paintAvatar(painter, plate.adjusted(kPlateInset, kPlateInset, -kPlateInset, -kPlateInset), avatar);

  QFont font = painter.font();
  font.setPixelSize(kCaptionPixels);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // One line within the code's width: a long name ends in "…".
  const QString caption = QFontMetrics(font).elidedText(name, Qt::ElideRight, kQrSide);
  painter.drawText(QRectF(0, kBandTop, kWidth, kBandHeight), Qt::AlignCenter, caption);
  painter.end();

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw StateError(QStringLiteral("PNG encoding failed"));
  return bytes;
}

}  // namespace velaro::app

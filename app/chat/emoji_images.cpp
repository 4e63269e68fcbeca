#include "chat/emoji_images.h"

#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include "chat/emoji_font.h"

namespace velaro::app {
namespace {

constexpr auto kEmojiImagesProvider = "emoji";
// The emoji's share of its square, as a 28 px glyph fills a 36 px cell.
constexpr qreal kEmojiGlyphShare = 28.0 / 36.0;
constexpr int kEmojiDefaultSide = 36;

// Draws "image://emoji/<the emoji's UTF-8 in hex>" into a transparent
// square (in hex, a keycap's "#" cannot start the address's fragment).
class EmojiImageProvider : public QQuickImageProvider {
 public:
  EmojiImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override {
    const int requested = requestedSize.height() > 0 ? requestedSize.height() : requestedSize.width();
    const int side = requested > 0 ? requested : kEmojiDefaultSide;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(EmojiFont::family);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setPixelSize(qRound(side * kEmojiGlyphShare));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(QByteArray::fromHex(id.toLatin1())));
    painter.end();
    if (size) *size = image.size();
    return image;
  }
};

}  // namespace

QUrl EmojiImages::source(const QString& emoji) {
  if (QQmlEngine* engine = qmlEngine(this); engine && !engine->imageProvider(kEmojiImagesProvider)) {
    engine->addImageProvider(kEmojiImagesProvider, new EmojiImageProvider);
  }
  QUrl url;
  url.setScheme(QStringLiteral("image"));
  url.setHost(kEmojiImagesProvider);
  url.setPath(u'/' + QString::fromLatin1(emoji.toUtf8().toHex()));
  return url;
}

}  // namespace velaro::app

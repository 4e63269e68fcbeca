// Draws the 36 preset avatars, small friendly monsters, into the folder
// given: monster_01.webp to monster_36.webp, 192 x 192 pixels on a square
// background (the avatar elements clip them). Each number has its own
// colour and its own mix of body, eyes, headgear and mouth, so no two look
// alike.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 192;
// Matches the 4 x 3 x 3 mixes of body, eyes and headgear in lookOf; a 37th preset would repeat the
// trio of the first.
constexpr int kPresets = 36;

// Everything that differs between two presets. It follows from the index alone, so another run
// draws the same monsters.
struct Look {
  QColor body, shade, background;
  int shape;     // round, square, ghost, egg
  int eyes;      // 1 to 3
  int headgear;  // horns, antennae, ears
  int mouth;     // smile, fangs, "o"
  qreal gaze;    // where the pupils look, -1 (left) to 1 (right)
  bool belly;
};

// Reads the index like a number with mixed digits, so the first 36 indices each get their own trio
// of body, eyes and headgear. Index 17 gives shape 1, two eyes (17 / 4 % 3 + 1), antennae (17 / 12
// % 3 = 1), the "o" mouth (17 % 3 = 2), gaze 0 and a belly.
Look lookOf(int index) {
  // The golden angle spreads the hues evenly around the wheel.
  const qreal hue = std::fmod(index * 137.508, 360.0) / 360.0;
  // Body and shade share one hue at two lightnesses; the background takes the opposite hue, and
  // fmod keeps it below 1, the limit of fromHslF.
  return {QColor::fromHslF(hue, 0.58, 0.56),
          QColor::fromHslF(hue, 0.55, 0.40),
          QColor::fromHslF(std::fmod(hue + 0.5, 1.0), 0.40, 0.88),
          index % 4,
          index / 4 % 3 + 1,
          index / 12 % 3,
          index % 3,
          (index % 5 - 2) / 2.0,
          index % 2 == 1};
}

QPainterPath bodyPath(int shape) {
  QPainterPath path;
  switch (shape) {
    case 0:
      path.addEllipse(QRectF(44, 56, 104, 108));
      break;
    case 1:
      path.addRoundedRect(QRectF(48, 60, 96, 100), 30, 30);
      break;
    case 2: {  // a ghost: a dome over a wavy hem
      path.moveTo(46, 156);
      path.lineTo(46, 106);
      // Angles run counter-clockwise from three o'clock, so 180 is the left end, (46, 106), where
      // the line before stopped. The negative sweep goes over the top to (146, 106).
      path.arcTo(QRectF(46, 56, 100, 100), 180, -180);
      path.lineTo(146, 156);
      // Four bumps of 25 lead from x = 146 back to the start at 46. The control point at 172 pulls
      // each one down to 164, halfway from 156.
      for (int bump = 0; bump < 4; ++bump) {
        const qreal right = 146 - bump * 25.0;
        path.quadTo(right - 12.5, 172, right - 25, 156);
      }
      path.closeSubpath();
      break;
    }
    default: {  // an egg, narrow at the top
      path.moveTo(96, 54);
      path.cubicTo(128, 54, 150, 104, 148, 130);
      path.cubicTo(146, 156, 124, 164, 96, 164);
      path.cubicTo(68, 164, 46, 156, 44, 130);
      path.cubicTo(42, 104, 64, 54, 96, 54);
      break;
    }
  }
  return path;
}

// Draws each piece twice around the centre line x = 96: side is -1 on the left and 1 on the right,
// which puts x at 70 and 122.
void drawHeadgear(QPainter& painter, const Look& look) {
  for (const qreal side : {-1.0, 1.0}) {
    const qreal x = 96 + side * 26;
    if (look.headgear == 0) {  // horns
      QPainterPath horn;
      horn.moveTo(x - 10, 72);
      horn.quadTo(x + side * 4, 50, x + side * 16, 30);
      horn.quadTo(x + side * 14, 58, x + 12 * side, 74);
      horn.closeSubpath();
      painter.setPen(QPen(look.shade, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(QColor(250, 240, 214));
      painter.drawPath(horn);
    } else if (look.headgear == 1) {  // antennae with a ball each
      painter.setPen(QPen(look.shade, 5, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(x, 70), QPointF(x + side * 14, 34));
      painter.setPen(Qt::NoPen);
      painter.setBrush(look.shade);
      painter.drawEllipse(QPointF(x + side * 14, 32), 8, 8);
    } else {  // round ears
      painter.setPen(Qt::NoPen);
      painter.setBrush(look.shade);
      painter.drawEllipse(QPointF(96 + side * 46, 74), 18, 18);
      painter.setBrush(look.body.lighter(130));
      painter.drawEllipse(QPointF(96 + side * 46, 74), 9, 9);
    }
  }
}

void drawEyes(QPainter& painter, const Look& look) {
  struct Eye {
    qreal x, y, radius;
  };
  // Stays empty for a count other than 1 to 3, and then no eye is drawn.
  QList<Eye> eyes;
  if (look.eyes == 1) eyes = {{96, 98, 21}};
  if (look.eyes == 2) eyes = {{77, 98, 14}, {115, 98, 14}};
  if (look.eyes == 3) eyes = {{71, 102, 11}, {96, 88, 11}, {121, 102, 11}};
  for (const Eye& eye : eyes) {
    painter.setPen(QPen(look.shade, 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(eye.x, eye.y), eye.radius, eye.radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(38, 36, 48));
    const qreal pupil = eye.radius * 0.5;
    // The gaze moves the pupil within the room left in the white, less a margin of 2. With radius
    // 14 the pupil is 7, so gaze 1 shifts it by 5 and its edge reaches 12 of 14.
    const QPointF centre(eye.x + look.gaze * (eye.radius - pupil - 2), eye.y + 1);
    painter.drawEllipse(centre, pupil, pupil);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre + QPointF(-pupil * 0.35, -pupil * 0.35), pupil * 0.3, pupil * 0.3);
  }
}

void drawMouth(QPainter& painter, const Look& look) {
  const QColor dark(60, 30, 40);
  if (look.mouth == 0) {  // a smile
    painter.setPen(QPen(dark, 5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree: from 200 to 340 degrees is the lower part of the
    // ellipse, hence a smile.
    painter.drawArc(QRectF(78, 116, 36, 24), 200 * 16, 140 * 16);
  } else if (look.mouth == 1) {  // open, with two fangs
    QPainterPath mouth;
    mouth.moveTo(74, 128);
    mouth.quadTo(96, 156, 118, 128);
    mouth.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    painter.drawPath(mouth);
    painter.setBrush(Qt::white);
    for (const qreal x : {84.0, 104.0}) {
      painter.drawPolygon(QPolygonF{QPointF(x - 5, 128), QPointF(x + 5, 128), QPointF(x, 138)});
    }
  } else {  // a small "o"
    painter.setPen(QPen(dark, 4));
    painter.setBrush(QColor(200, 90, 100));
    painter.drawEllipse(QPointF(96, 134), 8, 10);
  }
}

QImage drawMonster(int index) {
  const Look look = lookOf(index);
  QImage image(kSize, kSize, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the fill must come before any drawing.
  image.fill(look.background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Goes first so that the body covers the lower ends of the horns and antennae.
  drawHeadgear(painter, look);
  painter.setPen(QPen(look.shade, 3));
  painter.setBrush(look.body);
  painter.drawPath(bodyPath(look.shape));
  // The belly starts at y = 124 and reaches into the mouth's area, so it has to be painted before
  // the mouth.
  if (look.belly) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.body.lighter(125));
    painter.drawEllipse(QRectF(70, 124, 52, 34));
  }
  drawEyes(painter, look);
  drawMouth(painter, look);
  return image;
}

}  // namespace

// Returns 2 for a wrong call, 1 when the folder or a picture cannot be written, else 0. The first
// failure ends the run and leaves the pictures already written.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);  // loads the image plugins
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_preset_avatars FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "make_preset_avatars: cannot make %s\n", argv[1]);
    return 1;
  }
  for (int index = 0; index < kPresets; ++index) {
    // Numbers start at 1 and are padded to two digits: index 0 becomes monster_01.webp.
    const QString path =
        folder.filePath(QStringLiteral("monster_%1.webp").arg(index + 1, 2, 10, QLatin1Char('0')));
    QImageWriter writer(path, "webp");
    writer.setQuality(82);
    // Also fails when Qt has no WebP plugin to load; errorString then tells the reason.
    if (!writer.write(drawMonster(index))) {
      std::fprintf(stderr, "make_preset_avatars: %s: %s\n", qPrintable(path),
                   qPrintable(writer.errorString()));
      return 1;
    }
  }
  return 0;
}

#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "web_server/fake_web_server.h"

// Raster tiles made on the spot for tests and benchmarks: each tile a pale
// land colour that shifts with its zoom, column and row, under a grid, so a
// picture shows which tile went where. No text: no fonts needed.
namespace velaro::testing {

inline QImage generatedTile(int z, int x, int y) {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromHsv((x * 37 + y * 59 + z * 13) % 360, 40, 238));
  QPainter painter(&image);
  painter.setPen(QColor(150, 170, 190));
  for (int line = 0; line < 256; line += 64) {
    painter.drawLine(line, 0, line, 255);
    painter.drawLine(0, line, 255, line);
  }
  painter.setPen(QColor(90, 110, 130));
  painter.drawRect(0, 0, 255, 255);
  return image;
}

inline QByteArray generatedTilePng(int z, int x, int y) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  generatedTile(z, x, y).save(&buffer, "PNG");
  return bytes;
}

// Answers "/tiles/{z}/{x}/{y}.png" with generated tiles, "/photon/..." with
// one place near the centre and "/reverse" with its address; 404 otherwise.
inline WebServerAnswer tileServerAnswer(const WebServerRequest& request) {
  static const QRegularExpression tilePath(QStringLiteral("^/tiles/(\\d+)/(\\d+)/(\\d+)\\.png$"));
  const QString target = QString::fromLatin1(request.target);
  if (const QRegularExpressionMatch tile = tilePath.match(target); tile.hasMatch()) {
    return {200, {{"content-type", "image/png"}},
            generatedTilePng(tile.captured(1).toInt(), tile.captured(2).toInt(), tile.captured(3).toInt())};
  }
  if (target.startsWith(QLatin1String("/photon/"))) {
    return {200, {{"content-type", "application/json"}},
            R"({"features":[{"geometry":{"coordinates":[121.4737,31.2304]},)"
            R"("properties":{"name":"外滩","street":"中山东一路","city":"上海市","country":"中国"}}]})"};
  }
  if (target.startsWith(QLatin1String("/reverse"))) {
    return {200, {{"content-type", "application/json"}},
            R"({"lat":"31.2304","lon":"121.4737","display_name":"中山东一路, 黄浦区, 上海市"})"};
  }
  return {404, {}, {}};
}

}  // namespace velaro::testing

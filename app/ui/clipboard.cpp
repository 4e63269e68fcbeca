/*
 * Goes to the application's clipboard on each call and keeps no copy, so two reads can differ if
 * another program copies in between.
 */
#include "ui/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace velaro::app {

QString SystemClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QStringList SystemClipboard::filePaths() const {
  QStringList paths;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasUrls()) return paths;
  // Web addresses and other non-file URLs are skipped, so a copied link alone gives an empty list.
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  return paths;
}

QByteArray SystemClipboard::image() const {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return {};
  QByteArray png;
  // The buffer writes into png directly, so png is declared first and outlives it.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace velaro::app

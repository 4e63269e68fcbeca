/*
 * Saves a picture or a video as a new file in a folder, without replacing one that is there. Both
 * save methods take the same path: requireWritable makes the folder, freePath picks an unused
 * name, and writeWhole fills a ".part" file and renames it last. A folder that cannot be used ends
 * in MediaSaveDenied, a failed read, write or rename in FileError.
 */
#include "media/gallery_saver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <functional>

#include "media/safe_file_name.h"
#include "store/file_error.h"

namespace velaro::app::media {
namespace {

// The folder, made when missing; MediaSaveDenied when the user may not write there.
void requireWritable(const QString& folder) {
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) throw MediaSaveDenied();
}

// Writes through "<path>.part", so a failure leaves no half file under the name.
void writeWhole(const QString& path, const std::function<bool(QFile&)>& fill) {
  const QString part = path + QStringLiteral(".part");
  QFile out(part);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !fill(out) || !out.flush()) {
    // The reason is taken before remove(), which resets the error kept by the same QFile.
    const QString reason = out.errorString();
    out.remove();
    throw FileError(QStringLiteral("write"), path, reason);
  }
  out.close();
  // QFile::rename does not replace an existing file, so a name taken since freePath looked ends in
  // an error and the other file stays.
  if (!QFile::rename(part, path)) {
    QFile::remove(part);
    throw FileError(QStringLiteral("rename"), path, QStringLiteral("the name was taken meanwhile"));
  }
}

QString imageExtension(const QByteArray& bytes) {
  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  const QByteArray format = QImageReader::imageFormat(&source).toLower();
  // Bytes whose format no image reader recognises are still saved, as "jpg".
  if (format.isEmpty()) return QStringLiteral("jpg");
  return format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format);
}

}  // namespace

FolderMediaSaver::FolderMediaSaver()
    : FolderMediaSaver(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                       QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)) {}

FolderMediaSaver::FolderMediaSaver(QString picturesFolder, QString videosFolder)
    : pictures_(std::move(picturesFolder)), videos_(std::move(videosFolder)) {}

QString FolderMediaSaver::freePath(const QString& folder, const QString& baseName, const QString& extension) {
  const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
  QString path = folder + QLatin1Char('/') + baseName + suffix;
  // With "cat.jpg" present the next tries are "cat (2).jpg" and "cat (3).jpg". A ".part" file also
  // makes a name taken, because writeWhole would truncate it.
  for (int copy = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++copy) {
    path = QStringLiteral("%1/%2 (%3)%4").arg(folder, baseName).arg(copy).arg(suffix);
  }
  return path;
}

QCoro::Task<void> FolderMediaSaver::saveImage(QByteArray bytes, QString name) {
  requireWritable(pictures_);
  const QString path = freePath(pictures_, safeFileName(name), imageExtension(bytes));
  writeWhole(path, [&bytes](QFile& out) { return out.write(bytes) == bytes.size(); });
  co_return;
}

QCoro::Task<void> FolderMediaSaver::saveVideo(QString path) {
  requireWritable(videos_);
  const QFileInfo source(path);
  const QString target = freePath(videos_, safeFileName(source.completeBaseName()), fileExtension(source.fileName()));
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("read"), path, in.errorString());
  writeWhole(target, [&in](QFile& out) {
    constexpr qint64 kSlice = 1 << 20;
    while (!in.atEnd()) {
      const QByteArray slice = in.read(kSlice);
      // An empty slice before the end means the read failed; false makes writeWhole discard the
      // part file.
      if (slice.isEmpty() || out.write(slice) != slice.size()) return false;
    }
    return true;
  });
  co_return;
}

}  // namespace velaro::app::media

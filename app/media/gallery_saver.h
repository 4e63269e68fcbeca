#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Saving pictures and videos from the media viewers where the system keeps
// the user's own: on the desktop the Pictures and Videos folders. Main
// thread only.
namespace velaro::app::media {

// The user's gallery cannot be written to; callers show their own text.
class MediaSaveDenied : public std::runtime_error {
 public:
  MediaSaveDenied() : std::runtime_error("MediaSaveDenied") {}
};

class MediaSaver {
 public:
  virtual ~MediaSaver() = default;
  // name: the file name without its extension.
  virtual QCoro::Task<void> saveImage(QByteArray bytes, QString name) = 0;
  virtual QCoro::Task<void> saveVideo(QString path) = 0;
};

// Writes into the folders given (by default the platform's Pictures and
// Videos folders) under a safe name that takes nothing that is there.
class FolderMediaSaver final : public MediaSaver {
 public:
  FolderMediaSaver();
  FolderMediaSaver(QString picturesFolder, QString videosFolder);

  QCoro::Task<void> saveImage(QByteArray bytes, QString name) override;
  QCoro::Task<void> saveVideo(QString path) override;

  // The path a new file of that name gets in the folder.
  static QString freePath(const QString& folder, const QString& baseName, const QString& extension);

 private:
  QString pictures_;
  QString videos_;
};

}  // namespace velaro::app::media

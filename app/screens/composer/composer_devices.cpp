#include "screens/composer/composer_devices.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "runtime/errors.h"
#include "ui/file_dialog_placement.h"

namespace velaro::app {

namespace {

QCoro::Task<QByteArray> readWholeFile(QString path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw StateError(file.errorString());
  co_return file.readAll();
}

}  // namespace

media::PickedMedia pickedFile(const QString& path) {
  const QFileInfo info(path);
  return {.name = info.fileName().isEmpty() ? path : info.fileName(),
          .mime = {},
          .size = info.size(),
          .path = path,
          .read = [path] { return readWholeFile(path); }};
}

QCoro::Task<QList<media::PickedMedia>> WindowFilePicker::pick(PickKind kind, bool multiple) {
  const QString pictures = QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp");
  QString filter;
  if (kind == PickKind::media) {
    filter = QStringLiteral("Images and videos (") + pictures + QStringLiteral(" *.mp4 *.mov *.m4v *.webm *.mkv *.avi)");
  } else if (kind == PickKind::images) {
    filter = QStringLiteral("Images (") + pictures + QLatin1Char(')');
  }
  QFileDialog dialog(nullptr, QString(), QDir::homePath(), filter);
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  placeOverActiveWindow(dialog);
  const QStringList paths = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
  QList<media::PickedMedia> picked;
  for (const QString& path : paths) picked.append(pickedFile(path));
  co_return picked;
}

}  // namespace velaro::app

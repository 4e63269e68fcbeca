/*
 * Runs the system's file dialog and turns the chosen paths into picks whose bytes are not read
 * until asked for. pick builds the filter, waits for the dialog and passes each path to
 * pickedFile, which takes name and size at once and leaves readWholeFile for later.
 */
#include "screens/composer/composer_devices.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "ui/file_dialog_placement.h"

namespace velaro::app {

namespace {

// The path is taken by value, so the coroutine holds its own copy. A file that does not open
// throws StateError rather than passing for an empty one.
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

QString pickFilter(PickKind kind) {
  const QString pictures = QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp");
  if (kind == PickKind::media) {
    return t(QStringLiteral("图片与视频")) + QStringLiteral(" (") + pictures + QStringLiteral(" *.mp4 *.mov *.m4v *.webm *.mkv *.avi)");
  }
  if (kind == PickKind::images) return t(QStringLiteral("图片||文件类型")) + QStringLiteral(" (") + pictures + QLatin1Char(')');
  return {};
}

QCoro::Task<QList<media::PickedMedia>> WindowFilePicker::pick(PickKind kind, bool multiple) {
  const QString filter = pickFilter(kind);
  QFileDialog dialog(nullptr, QString(), QDir::homePath(), filter);
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  placeOverActiveWindow(dialog);
  // exec blocks here until the dialog closes; a dismissed one leads to an empty list.
  const QStringList paths = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
  QList<media::PickedMedia> picked;
  for (const QString& path : paths) picked.append(pickedFile(path));
  co_return picked;
}

}  // namespace velaro::app

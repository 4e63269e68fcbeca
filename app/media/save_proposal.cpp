/*
 * Works out the path, type filter and starting folder for a save dialog. The suggested name passes
 * through safeFileName both for the path and for the picture check, so both judge the same name.
 */
#include "media/save_proposal.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

#include "media/media_kinds.h"
#include "media/safe_file_name.h"

namespace velaro::app {

SaveProposal saveProposal(const QString& folder, const QString& suggestedName) {
  const QString name = safeFileName(suggestedName);
  const QString extension = fileExtension(name);
  // "x.tar_" or ".._x" has no type to offer.
  const bool typed = !extension.isEmpty() && std::ranges::all_of(extension, [](QChar c) { return c.isLetterOrNumber(); });
  // fileExtension lower-cases, so "a.PDF" gives "PDF (*.pdf)"; an untyped name gets an empty
  // filter.
  const QString filter = typed ? QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension) : QString();
  return {QDir(folder).filePath(name), filter};
}

UserFolders platformUserFolders() {
  return {.pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
          .documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
          .home = QDir::homePath()};
}

QString saveStartFolder(const QString& suggestedName, const UserFolders& folders) {
  const bool picture = mediaKind(guessMime(safeFileName(suggestedName))) == u"image";
  QStringList candidates;
  if (picture) candidates.append(folders.pictures);
  candidates.append({folders.documents, folders.home});
  for (const QString& folder : candidates) {
    // A missing path or a plain file fails isDir, and the next candidate is tried.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()) return folder;
  }
  // Still absolute, so the dialog never starts from the process's working folder.
  return QDir::rootPath();
}

}  // namespace velaro::app

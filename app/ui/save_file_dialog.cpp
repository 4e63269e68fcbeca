/*
 * Asks for a save target in one modal dialog and remembers, per start folder, where the last save
 * went. A remembered folder serves only while it still exists; otherwise the start folder takes
 * its place. A cancelled dialog gives nullopt and records no new folder.
 */
#include "ui/save_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "media/save_proposal.h"
#include "ui/file_dialog_placement.h"

namespace velaro::app {

QCoro::Task<std::optional<QString>> SystemSaveFileDialog::chooseFile(QString defaultName) {
  const QString start = saveStartFolder(defaultName, platformUserFolders());
  QString& last = lastFolders_[start];
  if (last.isEmpty() || !QFileInfo(last).isDir()) last = start;
  const SaveProposal proposal = saveProposal(last, defaultName);
  QFileDialog dialog(nullptr, QString(), proposal.path, proposal.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  placeOverActiveWindow(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) co_return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  last = QFileInfo(chosen).absolutePath();
  co_return chosen;
}

}  // namespace velaro::app

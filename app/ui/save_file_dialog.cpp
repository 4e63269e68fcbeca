#include "ui/save_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "media/save_proposal.h"

namespace velaro::app {

QCoro::Task<std::optional<QString>> SystemSaveFileDialog::chooseFile(QString defaultName) {
  const QString start = saveStartFolder(defaultName, platformUserFolders());
  QString& last = lastFolders_[start];
  if (last.isEmpty() || !QFileInfo(last).isDir()) last = start;
  const SaveProposal proposal = saveProposal(last, defaultName);
  const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), proposal.path, proposal.filter);
  if (chosen.isEmpty()) co_return std::nullopt;
  last = QFileInfo(chosen).absolutePath();
  co_return chosen;
}

}  // namespace velaro::app

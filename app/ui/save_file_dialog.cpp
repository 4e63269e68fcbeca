#include "ui/save_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "media/save_proposal.h"

namespace velaro::app {

QCoro::Task<std::optional<QString>> SystemSaveFileDialog::chooseFile(QString defaultName) {
  if (lastFolder_.isEmpty()) {
    lastFolder_ = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!QFileInfo(lastFolder_).isDir())
      lastFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  const SaveProposal proposal = saveProposal(lastFolder_, defaultName);
  const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), proposal.path, proposal.filter);
  if (chosen.isEmpty()) co_return std::nullopt;
  lastFolder_ = QFileInfo(chosen).absolutePath();
  co_return chosen;
}

}  // namespace velaro::app

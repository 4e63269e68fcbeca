/*
 * Connects the onboarding steps to the system clipboard and file dialog. The save dialog remembers
 * its last folder in the object, so one instance must be kept for that to work.
 */
#include "desktop/onboarding/desktop_files.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include "media/save_proposal.h"

namespace velaro::app {

QString SystemClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QCoro::Task<std::optional<QString>> SystemSaveFileDialog::chooseFile(QString defaultName) {
  if (lastFolder_.isEmpty()) {
    lastFolder_ = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // On the first save a downloads path may be named without existing as a folder.
    if (!QFileInfo(lastFolder_).isDir())
      lastFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  const SaveProposal proposal = saveProposal(lastFolder_, defaultName);
  const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), proposal.path, proposal.filter);
  if (chosen.isEmpty()) co_return std::nullopt;
  // Updated only after a choice, so cancelling keeps the earlier folder.
  lastFolder_ = QFileInfo(chosen).absolutePath();
  co_return chosen;
}

}  // namespace velaro::app

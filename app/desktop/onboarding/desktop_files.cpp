#include "desktop/onboarding/desktop_files.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>

namespace velaro::app {

QString SystemClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QCoro::Task<std::optional<QString>> SystemSaveFileDialog::chooseFile(QString defaultName) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), QDir(folder).filePath(defaultName),
                                                      QStringLiteral("PNG (*.png)"));
  if (chosen.isEmpty()) co_return std::nullopt;
  co_return chosen;
}

}  // namespace velaro::app

#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <optional>

namespace velaro::app {

// The save dialog as the pages use it; the desktop has the system's, tests
// script it.
class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // The chosen file, nullopt when cancelled.
  virtual QCoro::Task<std::optional<QString>> chooseFile(QString defaultName) = 0;
};

// Opens in the user folder that matches the name (saveStartFolder), or in
// the folder of the last save of a name that starts there.
class SystemSaveFileDialog final : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> chooseFile(QString defaultName) override;

 private:
  // By the folder the names started in.
  QHash<QString, QString> lastFolders_;
};

}  // namespace velaro::app

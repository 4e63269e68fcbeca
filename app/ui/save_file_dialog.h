#pragma once

#include <qcoro/qcorotask.h>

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

// Opens in the folder of the last save, at first the downloads folder (the
// documents folder where there is none).
class SystemSaveFileDialog final : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> chooseFile(QString defaultName) override;

 private:
  QString lastFolder_;
};

}  // namespace velaro::app

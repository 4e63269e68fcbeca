#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

namespace velaro::app {

// The clipboard and the save dialog as the onboarding steps use them; the
// desktop has the system's, tests script them.
class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
};

class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // The chosen file, nullopt when cancelled.
  virtual QCoro::Task<std::optional<QString>> chooseFile(QString defaultName) = 0;
};

class SystemClipboard final : public TextClipboard {
 public:
  QString text() const override;
  void setText(const QString& text) override;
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

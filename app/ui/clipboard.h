#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velaro::app {

// The clipboard as the pages use it; the desktop has the system's, tests
// script it.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
  // Local paths the clipboard names, as given.
  virtual QStringList filePaths() const = 0;
  // A picture on the clipboard as PNG bytes; empty for none.
  virtual QByteArray image() const = 0;
};

// The application's clipboard; needs a GUI application.
class SystemClipboard final : public Clipboard {
 public:
  QString text() const override;
  void setText(const QString& text) override;
  QStringList filePaths() const override;
  QByteArray image() const override;
};

}  // namespace velaro::app

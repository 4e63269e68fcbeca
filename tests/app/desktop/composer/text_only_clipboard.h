#pragma once

#include "desktop/composer/composer_devices.h"

namespace velaro::app {

// A clipboard that holds only the given text.
class TextOnlyClipboard final : public Clipboard {
 public:
  QStringList filePaths() const override { return {}; }
  QString text() const override { return words; }
  QByteArray image() const override { return {}; }
  QString words;
};

}  // namespace velaro::app

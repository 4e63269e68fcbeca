#pragma once

#include <optional>

#include "ui/clipboard.h"
#include "ui/save_file_dialog.h"

namespace velaro::app::testing {

// A clipboard in memory.
class MemoryClipboard final : public Clipboard {
 public:
  QString text() const override { return contents; }
  void setText(const QString& text) override { contents = text; }
  QStringList filePaths() const override { return files; }
  QByteArray image() const override { return png; }
  QString contents;
  QStringList files;
  QByteArray png;
};

// A save dialog that answers with a set path (nullopt: cancelled) and
// counts how often it was opened.
class ScriptedSaveDialog final : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> chooseFile(QString defaultName) override {
    askedName = defaultName;
    ++opened;
    co_return std::optional<QString>(answer);
  }
  std::optional<QString> answer;
  QString askedName;
  int opened = 0;
};

}  // namespace velaro::app::testing

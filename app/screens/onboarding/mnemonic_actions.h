#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>

#include "ui/clipboard.h"
#include "ui/save_file_dialog.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Shown recovery words and what can be done with them: copy them, or save
// them as an image (one save at a time).
class MnemonicActions : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList words READ words CONSTANT)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

 public:
  MnemonicActions(QStringList words, QString note, UiHost& ui, Clipboard& clipboard, SaveFileDialog& dialog,
                  QObject* parent = nullptr);

  QStringList words() const { return words_; }
  bool saving() const { return saving_; }

  Q_INVOKABLE void copy();
  Q_INVOKABLE void save();
  QCoro::Task<void> saveTask();

 signals:
  void savingChanged();

 private:
  void setSaving(bool saving);

  QStringList words_;
  QString note_;
  UiHost& ui_;
  Clipboard& clipboard_;
  SaveFileDialog& dialog_;
  bool saving_ = false;
};

}  // namespace velaro::app

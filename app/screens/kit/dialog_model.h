#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velaro::app {

// One open dialog or menu as QML shows it: its kind picks the component, and
// it closes exactly once, with a result or with none (dismissed by Escape or
// a click outside). Made and owned by WindowUiHost.
class DialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the UI host")
  Q_PROPERTY(QString kind READ kind CONSTANT)
  // Shown as a sheet from the bottom (the phone's form) instead of a dialog.
  Q_PROPERTY(bool sheet READ sheet CONSTANT)

 public:
  explicit DialogModel(QObject* parent = nullptr);

  virtual QString kind() const = 0;
  bool isOpen() const { return open_; }
  bool sheet() const { return sheet_; }
  // Before it is shown: the same questions and answers in the phone's form.
  void showAsSheet() { sheet_ = true; }
  // The result it closed with; nullopt while open or when dismissed.
  const std::optional<QVariant>& result() const { return result_; }

  Q_INVOKABLE void dismiss() { finish(std::nullopt); }

 signals:
  void closed();
  // The language in force switched: the dialog's translated texts change.
  void textsChanged();

 protected:
  // Only the first call counts.
  void finish(std::optional<QVariant> result);

 private:
  bool open_ = true;
  bool sheet_ = false;
  std::optional<QVariant> result_;
};

}  // namespace velaro::app

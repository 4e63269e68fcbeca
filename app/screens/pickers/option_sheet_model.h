#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// One row of an option sheet; the label is shown as given.
struct SheetOption {
  QString key;
  QString icon;
  QString label;
};

// A few rows to choose one from: the phone's sheet from the bottom with its
// handle, or a small dialog on the desktop. Closes with the chosen key.
class OptionSheetModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through chooseOption")
  // Each: key, icon, label.
  Q_PROPERTY(QVariantList options READ options CONSTANT)

 public:
  OptionSheetModel(QList<SheetOption> options, QObject* parent);

  QString kind() const override { return QStringLiteral("option-sheet"); }
  QVariantList options() const;

  Q_INVOKABLE void choose(const QString& key);

 private:
  QList<SheetOption> options_;
};

// The chosen key; none when dismissed.
QCoro::Task<std::optional<QString>> chooseOption(WindowUiHost& ui, QList<SheetOption> options, bool sheet);

}  // namespace velaro::app

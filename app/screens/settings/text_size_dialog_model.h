#pragma once

#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "preferences/display_preferences.h"
#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The text size dialog: a slider over the four sizes and a preview drawn at
// the size chosen. Nothing is applied before "完成", which stays disabled
// while the choice is the size in force; it stores the choice, which the
// whole application follows at once, and closes with it.
class TextSizeDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the settings")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString outgoingPreview READ outgoingPreview NOTIFY textsChanged)
  Q_PROPERTY(QString incomingPreview READ incomingPreview NOTIFY textsChanged)
  // The phone's sheet shows a third bubble.
  Q_PROPERTY(QString closingPreview READ closingPreview NOTIFY textsChanged)
  Q_PROPERTY(QStringList stopLabels READ stopLabels NOTIFY textsChanged)
  Q_PROPERTY(int stop READ stop NOTIFY valueChanged)
  Q_PROPERTY(QString valueName READ valueName NOTIFY valueChanged)
  Q_PROPERTY(bool doneEnabled READ doneEnabled NOTIFY valueChanged)
  Q_PROPERTY(double previewFactor READ previewFactor NOTIFY valueChanged)

 public:
  TextSizeDialogModel(DisplayPreferences& display, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("text-size"); }
  QString title() const;
  QString doneLabel() const;
  QString cancelLabel() const;
  QString outgoingPreview() const;
  QString incomingPreview() const;
  QString closingPreview() const;
  // The sizes' names, one per stop.
  QStringList stopLabels() const;

  TextSize value() const { return value_; }
  int stop() const { return static_cast<int>(value_); }
  QString valueName() const;
  bool doneEnabled() const { return value_ != display_.textSize(); }
  // The preview's text scale over the window's: the chosen size's factor
  // over the factor in force.
  double previewFactor() const;
  // The preview's colours: "background", "outgoing", "incoming", "text".
  Q_INVOKABLE static QVariantMap previewColors(bool dark);

  // The slider moved: the nearest stop's size.
  Q_INVOKABLE void moveTo(double position);
  Q_INVOKABLE void done();
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void valueChanged();

 private:
  DisplayPreferences& display_;
  TextSize value_;
};

// Shows the dialog over the current text size; completes when it closes.
// On the phone as a sheet from the bottom.
QCoro::Task<void> showTextSizeDialog(WindowUiHost& dialogs, DisplayPreferences& display, bool asSheet = false);

}  // namespace velaro::app

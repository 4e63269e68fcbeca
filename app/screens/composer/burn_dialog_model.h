#pragma once

#include <QVariantList>
#include <cstdint>

#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The burn-after-reading time of the next messages: one chip per choice,
// the current time selected when it is one of them. "完成" closes with the
// selection (0 is off, a result, not a cancellation).
class BurnDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString note READ note NOTIFY textsChanged)
  Q_PROPERTY(QVariantList choices READ choices NOTIFY textsChanged)
  Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)

 public:
  BurnDialogModel(std::int64_t current, QObject* parent);

  QString kind() const override { return QStringLiteral("burn"); }
  QString title() const;
  QString note() const;
  // {"seconds", "label"} per choice, in order.
  QVariantList choices() const;
  int selected() const { return static_cast<int>(selected_); }
  QString doneLabel() const;
  QString cancelLabel() const;

  Q_INVOKABLE void select(int seconds);
  Q_INVOKABLE void done() { finish(QVariant::fromValue(static_cast<qlonglong>(selected_))); }
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void selectedChanged();

 private:
  std::int64_t selected_;
};

}  // namespace velaro::app

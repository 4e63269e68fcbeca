#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "runtime/clock.h"

namespace velaro::app {

// The one floating snack bar of the window: a new bar replaces the one shown
// and goes away by itself after its own duration. UI thread only.
class SnackController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  // The toast above the phone's sheets: 16 px from both edges, not as wide as its text.
  Q_PROPERTY(bool edgeToEdge READ edgeToEdge NOTIFY changed)

 public:
  explicit SnackController(Clock& clock, QObject* parent = nullptr) : QObject(parent), clock_(clock) {}

  void show(const QString& text, qint64 durationMs, bool edgeToEdge = false);
  Q_INVOKABLE void dismiss();

  QString text() const { return text_; }
  bool visible() const { return visible_; }
  bool edgeToEdge() const { return edgeToEdge_; }

 signals:
  void changed();

 private:
  Clock& clock_;
  QString text_;
  bool visible_ = false;
  bool edgeToEdge_ = false;
  std::optional<Timer> hideTimer_;
};

}  // namespace velaro::app

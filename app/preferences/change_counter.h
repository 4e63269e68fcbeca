#pragma once

#include <QObject>

namespace velaro::app {

// A counter that goes up by one on every change of the setting it watches;
// screens listen to it to rebuild.
class ChangeCounter : public QObject {
  Q_OBJECT
  Q_PROPERTY(int value READ value NOTIFY changed)

 public:
  using QObject::QObject;

  int value() const { return value_; }
  void bump() { emit changed(++value_); }

 signals:
  void changed(int value);

 private:
  int value_ = 0;
};

}  // namespace velaro::app

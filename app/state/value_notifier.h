#pragma once

#include <QObject>
#include <utility>

namespace velaro::app {

// A value that tells its listeners when it is replaced.
class ValueNotifierBase : public QObject {
  Q_OBJECT
 signals:
  void changed();
};

template <class T>
class ValueNotifier : public ValueNotifierBase {
 public:
  explicit ValueNotifier(T initial = {}) : value_(std::move(initial)) {}
  const T& value() const { return value_; }
  void setValue(T value) {
    value_ = std::move(value);
    emit changed();
  }

 private:
  T value_;
};

}  // namespace velaro::app

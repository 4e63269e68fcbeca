#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "bindings/core_exceptions.h"

// The app's own failures. Each message is already the text the user sees;
// errorText shows it as it is.
namespace velaro::app {

// A command refused by the rules, with a localised reason. A reason taken
// from the translation tables may keep its key, for a record that shows it
// again after the language changed.
class StateError : public BindingsFailure {
 public:
  explicit StateError(QString message, QString key = {})
      : BindingsFailure("StateError", std::move(message)), key_(std::move(key)) {}
  // The reason's key, or empty when it was not given.
  const QString& key() const { return key_; }

 private:
  QString key_;
};

// A local save inside a receive operation failed. The messaging engines take
// it as transient: the relay item stays unacknowledged and comes again.
class PersistException : public BindingsFailure {
 public:
  explicit PersistException(std::exception_ptr cause);
  const std::exception_ptr& cause() const { return cause_; }

 private:
  std::exception_ptr cause_;
};

// The device has no network connection.
class NoNetworkException : public BindingsFailure {
 public:
  explicit NoNetworkException(QString message) : BindingsFailure("NoNetworkException", std::move(message)) {}
};

// Moving or importing an account failed.
class AccountExportException : public BindingsFailure {
 public:
  explicit AccountExportException(QString message)
      : BindingsFailure("AccountExportException", std::move(message)) {}
};

}  // namespace velaro::app

#pragma once

#include <QString>
#include <exception>
#include <string>
#include <utility>

// The failures through which the core and the bindings reach the app.
namespace velaro::app {

// A failure whose message is a text to show; what() is its text form, the
// class name followed by the message in parentheses.
class BindingsFailure : public std::exception {
 public:
  // className is a literal: it is kept, not copied.
  BindingsFailure(const char* className, QString message);
  const char* className() const { return className_; }
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  const char* className_;
  QString message_;
  std::string text_;
};

// An error text of the core, unchanged (the app may test for it).
class CoreException : public BindingsFailure {
 public:
  explicit CoreException(QString message) : BindingsFailure("CoreException", std::move(message)) {}
};

// A panic of the core, or an unexpected failure of a synchronous call step.
class CorePanicException : public BindingsFailure {
 public:
  explicit CorePanicException(QString message) : BindingsFailure("CorePanicException", std::move(message)) {}
};

// The bindings used out of order: before CoreLib::init, twice, against a core
// of another generation, or after the event loop ended.
class CoreStateError : public BindingsFailure {
 public:
  explicit CoreStateError(QString message) : BindingsFailure("CoreStateError", std::move(message)) {}
};

// The core library could not be opened, or lacks an entry point.
class CoreLibraryError : public BindingsFailure {
 public:
  explicit CoreLibraryError(QString message) : BindingsFailure("CoreLibraryError", std::move(message)) {}
};

// A database handle used after it was disposed.
class DisposedHandleError : public BindingsFailure {
 public:
  DisposedHandleError()
      : BindingsFailure("DisposedHandleError",
                        QStringLiteral("the database handle was used after it was disposed")) {}
};

}  // namespace velaro::app

#pragma once

#include <exception>
#include <string>
#include <vector>

namespace velaro {

// An error of an operation whose message is meant for the caller. It may wrap
// the errors that caused it; they are kept as a flat chain, outermost first.
class Error : public std::exception {
 public:
  explicit Error(std::string message);
  Error(std::string message, std::string cause);
  Error(std::string message, const Error& cause);

  const std::string& message() const { return message_; }
  const std::vector<std::string>& causes() const { return causes_; }

  // The message followed, when there are causes, by a blank line, "Caused by:"
  // and each cause on its own indented line.
  std::string text() const;

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  std::vector<std::string> causes_;
};

// Ends an operation that cannot go on at all (no random source, a broken
// invariant). Reported to the caller as a panic, never as an error result.
class Panic : public std::exception {
 public:
  explicit Panic(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace velaro

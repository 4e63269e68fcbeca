#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace velaro::app::models {

// A persisted record that cannot be read: a required key is missing, a value
// has the wrong JSON type or does not decode, or a time lies out of range. The
// readers catch nothing; the caller decides what survives.
class JsonError : public std::runtime_error {
 public:
  enum class Kind { type, format, range };

  JsonError(Kind kind, const std::string& message, std::string path = {});

  Kind kind() const { return kind_; }
  // Where in the record the fault lies, for example "subs[0].friends[2].myFk".
  const std::string& path() const { return path_; }
  // The place and the message together, for logs.
  std::string text() const;

  // The same error, seen from the object or list that holds the faulty value.
  JsonError inKey(const std::string& key) const;
  JsonError inElement(std::size_t index) const;

 private:
  Kind kind_;
  std::string path_;
};

}  // namespace velaro::app::models

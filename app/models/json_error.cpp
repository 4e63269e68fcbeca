/*
 * Builds an error's path from the innermost value outwards: enclosing readers rethrow a copy with
 * their key or index in front, kind and message unchanged.
 */
#include "models/json_error.h"

#include <utility>

namespace velaro::app::models {

JsonError::JsonError(Kind kind, const std::string& message, std::string path)
    : std::runtime_error(message), kind_(kind), path_(std::move(path)) {}

std::string JsonError::text() const { return path_.empty() ? what() : path_ + ": " + what(); }

JsonError JsonError::inKey(const std::string& key) const {
  std::string path = key;
  // No dot before an index: "friends" ahead of "[2].myFk" gives "friends[2].myFk".
  if (!path_.empty() && path_.front() != '[') path += '.';
  path += path_;
  return JsonError(kind_, what(), std::move(path));
}

JsonError JsonError::inElement(std::size_t index) const {
  std::string path = "[";
  path += std::to_string(index);
  path += ']';
  // Index 2 ahead of "myFk" gives "[2].myFk", ahead of "[0]" gives "[2][0]".
  if (!path_.empty() && path_.front() != '[') path += '.';
  path += path_;
  return JsonError(kind_, what(), std::move(path));
}

}  // namespace velaro::app::models

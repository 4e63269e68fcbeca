#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "preferences/change_counter.h"
#include "preferences/preference_folder.h"

namespace velaro::app {

// One enumerated preference kept in its own file: the file holds the chosen
// value's name and is deleted when the default is chosen. Missing, unreadable
// or unknown content means the default. UI thread only.
template <class Value, std::size_t N>
class ChoicePreference {
 public:
  using Names = std::array<std::pair<Value, const char*>, N>;

  ChoicePreference(const PreferenceFolder& folder, QString fileName, const Names& names, Value defaultValue)
      : folder_(folder), fileName_(std::move(fileName)), names_(names), default_(defaultValue), value_(defaultValue) {}

  Value value() const { return value_; }
  const ChangeCounter& changed() const { return changed_; }

  // Reads the file; a read failure keeps the value it had.
  void load() {
    if (const std::optional<QString> content = folder_.read(fileName_)) value_ = named(*content);
  }

  // Listeners hear of the new value before the file is touched; a failed
  // write or delete keeps the value in force for this run.
  void set(Value value) {
    value_ = value;
    changed_.bump();
    if (value == default_) {
      folder_.remove(fileName_);
    } else {
      folder_.write(fileName_, nameOf(value));
    }
  }

 private:
  QString nameOf(Value value) const {
    for (const auto& [candidate, name] : names_) {
      if (candidate == value) return QString::fromLatin1(name);
    }
    return {};
  }

  Value named(const QString& text) const {
    for (const auto& [candidate, name] : names_) {
      if (text == QLatin1String(name)) return candidate;
    }
    return default_;
  }

  const PreferenceFolder& folder_;
  QString fileName_;
  Names names_;
  Value default_;
  Value value_;
  ChangeCounter changed_;
};

}  // namespace velaro::app

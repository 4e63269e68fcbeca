#pragma once

#include <QString>
#include <optional>

// The text a new device scans or pastes to fetch a moved account: a fixed
// prefix and the https URL of the sealed export on the relay.
namespace velaro::app {

class MoveCode {
 public:
  static constexpr QLatin1StringView prefix{"ZVQ-MOVE-2:"};

  // Whitespace anywhere is ignored, so a code broken over lines parses.
  static std::optional<MoveCode> tryParse(const QString& text);
  explicit MoveCode(QString downloadUrl) : url_(std::move(downloadUrl)) {}

  const QString& url() const { return url_; }
  QString encode() const { return prefix + url_; }
  // The last path segment: the relay's id of the uploaded export.
  QString id() const;

 private:
  QString url_;
};

}  // namespace velaro::app

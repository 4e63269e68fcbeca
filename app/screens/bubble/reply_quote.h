#pragma once

#include <QString>
#include <optional>

#include "models/message.h"

namespace velaro::app {

// The quote of the answered message that a reply shows; the pane finds it.
struct ReplyQuote {
  QString sender;                         // "我" for my own messages
  std::optional<models::Message> quoted;  // none once it is gone
  std::optional<QString> summary;         // shown instead of the message's own summary
  bool tappable = false;                  // the pane can scroll to it
};

// What the quote shows: a label and either a thumbnail or a text.
struct QuoteView {
  QString label;
  QString text;       // empty with a thumbnail
  QString thumbKind;  // "image" or "video"; empty for the text form
  bool operator==(const QuoteView&) const = default;
};

QuoteView quoteView(const ReplyQuote& quote);
// The thumbnail's media when the quote shows one.
std::optional<MediaInfo> quoteThumbMedia(const ReplyQuote& quote);

}  // namespace velaro::app

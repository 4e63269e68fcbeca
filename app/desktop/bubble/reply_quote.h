#pragma once

#include <QString>
#include <functional>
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

// The one-line summary of a quoted message.
using QuoteSummary = std::function<QString(const models::Message&)>;

// What the quote shows: a label and either a thumbnail or a text.
struct QuoteView {
  QString label;
  QString text;       // empty with a thumbnail
  QString thumbKind;  // "image" or "video"; empty for the text form
  bool operator==(const QuoteView&) const = default;
};

// The media of a quoted message that may be shown: not recalled, burned,
// burning or PIN-sealed.
const std::optional<MediaInfo>* replyMedia(const std::optional<models::Message>& quoted);

QuoteView quoteView(const ReplyQuote& quote, const QuoteSummary& summaryOf);

}  // namespace velaro::app

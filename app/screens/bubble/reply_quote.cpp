/*
 * Builds what a reply quote shows: a label with the sender, then either a thumbnail kind or a line
 * of text. quoteThumbMedia() makes that choice and quoteView() follows it.
 */
#include "screens/bubble/reply_quote.h"

#include "chat/message_tests.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

QString label(const QString& sender) {
  const Lang lang = currentLang();
  const bool chinese = lang == Lang::hans || lang == Lang::hant;
  return t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), sender}}) +
         (chinese ? QStringLiteral("：") : QStringLiteral(": "));
}

// Points into the quote itself, so it is valid only while the quote lives.
const models::Message* quotedOf(const ReplyQuote& quote) { return quote.quoted ? &*quote.quoted : nullptr; }

}  // namespace

std::optional<MediaInfo> quoteThumbMedia(const ReplyQuote& quote) {
  // Only presence counts, so even an empty summary rules out the thumbnail.
  if (quote.summary) return std::nullopt;
  std::optional<MediaInfo> media = chat::replyMedia(quotedOf(quote));
  // Other kinds of media fall back to the text line.
  if (!media || (media->kind != u"image" && media->kind != u"video")) return std::nullopt;
  return media;
}

QuoteView quoteView(const ReplyQuote& quote) {
  QuoteView view{label(quote.sender), {}, {}};
  if (const std::optional<MediaInfo> media = quoteThumbMedia(quote)) {
    view.thumbKind = media->kind;
    return view;
  }
  view.text = quote.summary ? *quote.summary : chat::replySummary(quotedOf(quote));
  return view;
}

}  // namespace velaro::app

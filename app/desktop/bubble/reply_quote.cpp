/*
 * Builds what a reply shows of the message it answers: a label, then a given summary, a thumbnail
 * kind, a note that the message is gone or its text, in that order of precedence.
 */
#include "desktop/bubble/reply_quote.h"

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

QString label(const QString& sender) {
  const Lang lang = currentLang();
  const bool chinese = lang == Lang::hans || lang == Lang::hant;
  return t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), sender}}) +
         (chinese ? QStringLiteral("：") : QStringLiteral(": "));
}

}  // namespace

const std::optional<MediaInfo>* replyMedia(const std::optional<models::Message>& quoted) {
  if (!quoted || quoted->recalled() || quoted->burned() || quoted->burnTtl() > 0 || quoted->sealed() ||
      !quoted->media()) {
    return nullptr;
  }
  // Points into the caller's own optional, so the result is valid only while that object lives and
  // is unchanged.
  return &quoted->media();
}

QuoteView quoteView(const ReplyQuote& quote, const QuoteSummary& summaryOf) {
  QuoteView view{label(quote.sender), {}, {}};
  // A given summary rules out the thumbnail even when the quoted message has a picture.
  if (!quote.summary) {
    if (const auto* media = replyMedia(quote.quoted); media && ((*media)->kind == u"image" || (*media)->kind == u"video")) {
      view.thumbKind = (*media)->kind;
      return view;
    }
  }
  if (quote.summary) {
    view.text = *quote.summary;
  } else if (!quote.quoted) {
    view.text = t(QStringLiteral("原消息已删除"));
  } else {
    view.text = summaryOf ? summaryOf(*quote.quoted) : quote.quoted->text();
  }
  return view;
}

}  // namespace velaro::app

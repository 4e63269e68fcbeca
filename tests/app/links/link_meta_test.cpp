/*
 * Table tests for parseLinkMeta and isSvgIcon, which work on text and bytes that are already
 * there, so no fetcher is needed. The rows fix which name a page gets, the order in which icons
 * should be tried and which bytes count as SVG.
 */
#include "links/link_meta.h"

#include <gtest/gtest.h>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

const QUrl kPage(QStringLiteral("https://example.com/a/page.html"));

// The og: names win over the title element, but a placeholder such as Loading or a text with a
// replacement character is passed over for the next source. Home is refused as a word of its own,
// so Homework stays. An escaped ampersand followed by lt; ends as a less-than sign.
TEST(LinkMetaTest, Names) {
  // Sixty UTF-16 units stay whole and a longer name is cut there with an ellipsis. After 59
  // letters an emoji would be split between its two units, so that cut falls after the 59th.
  const QString sixty(60, QLatin1Char('n'));
  const struct {
    QString html;
    QString name;
  } cases[] = {
      {QStringLiteral("<meta property=\"og:site_name\" content=\"Example\"><title>My Page</title>"), "Example"},
      {QStringLiteral("<meta property=\"og:title\" content=\"Story\"><title>My Page</title>"), "Story"},
      {QStringLiteral("<META NAME='OG:SITE_NAME' CONTENT='Upper'>"), "Upper"},
      {QStringLiteral("<meta name=og:site_name content=Bare>"), "Bare"},
      {QStringLiteral("<title>Just a moment...</title>"), ""},
      {QStringLiteral("<title>Home - Example</title>"), ""},
      {QStringLiteral("<title>Homework</title>"), "Homework"},
      {QStringLiteral("<title>301 Moved</title>"), ""},
      {QStringLiteral("<meta property=\"og:site_name\" content=\"Loading\"><title>Real</title>"), "Real"},
      {QStringLiteral("<meta property=\"og:site_name\" content=\"Bad \uFFFD\"><title>Good</title>"), "Good"},
      {QStringLiteral("<title>\n  Spread \t out  \n</title>"), "Spread out"},
      {QStringLiteral("<meta property=\"og:site_name\" content=\"Salt &amp; Pepper\">"), "Salt & Pepper"},
      {QStringLiteral("<title>&amp;lt;b&amp;gt; &#39;q&#x27; &quot;d&quot;</title>"), "<b> 'q' \"d\""},
      {QStringLiteral("<title>") + sixty + QStringLiteral("</title>"), sixty},
      {QStringLiteral("<title>") + sixty + QStringLiteral("x</title>"), sixty + QStringLiteral("…")},
      {QStringLiteral("<title>") + QString(59, QLatin1Char('n')) + QStringLiteral("\U0001F600tail</title>"),
       QString(59, QLatin1Char('n')) + QStringLiteral("…")},
      {QStringLiteral("<p>no name</p>"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLinkMeta(c.html, kPage).name, c.name) << c.html.toStdString();
}

// The touch icon comes first, then the linked bitmap, the favicon at the root and last the SVGs,
// known by ending or by type. A relative address is resolved against the page's folder; an empty
// one is dropped.
TEST(LinkMetaTest, IconCandidatesInOrderOfPreference) {
  const QString html = QStringLiteral(
      "<link rel=\"icon\" href=\"/logo.svg\">"
      "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/mask\">"
      "<link rel=\"shortcut icon\" href=\"fav.png\">"
      "<link rel=\"apple-touch-icon\" href=\"https://cdn.example.com/touch.png\">"
      "<link rel=\"stylesheet\" href=\"/style.css\">"
      "<link rel=\"icon\" href=\"\">");
  const QList<QUrl> expected{QUrl(QStringLiteral("https://cdn.example.com/touch.png")),
                             QUrl(QStringLiteral("https://example.com/a/fav.png")),
                             QUrl(QStringLiteral("https://example.com/favicon.ico")),
                             QUrl(QStringLiteral("https://example.com/logo.svg")),
                             QUrl(QStringLiteral("https://example.com/mask"))};
  EXPECT_EQ(parseLinkMeta(html, kPage).icons, expected);
  // The root favicon is a candidate even when the page says nothing.
  EXPECT_EQ(parseLinkMeta(QString(), kPage).icons, QList<QUrl>{QUrl(QStringLiteral("https://example.com/favicon.ico"))});
}

// The tag is matched in lower case only, and after 512 spaces it is no longer found.
TEST(LinkMetaTest, SvgSniffing) {
  const struct {
    QByteArray bytes;
    bool svg;
  } cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
      {"<?xml version=\"1.0\"?><svg/>", true},
      {QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(600, '\0'), false},
      {QByteArray(512, ' ') + "<svg>", false},
      {"<SVG>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSvgIcon(c.bytes), c.svg) << c.bytes.left(20).toStdString();
}

}  // namespace
}  // namespace velaro::app

/*
 * Extracts a page's name and its icon candidates from HTML text by pattern matching. parseLinkMeta
 * collects whole tags with tagsOf and reads their attributes with attr; pickName tries the name
 * sources in order, and the icon links are sorted into three groups that are joined at the end.
 * Nothing is fetched here, and HTML with nothing to find gives an empty name and just the favicon
 * address.
 */
#include "links/link_meta.h"

#include <QRegularExpression>

namespace velaro::app {
namespace {

constexpr qsizetype kMaxNameLength = 60;
constexpr qsizetype kSvgSniffBytes = 512;

const QRegularExpression::PatternOptions kNoCase = QRegularExpression::CaseInsensitiveOption;

QString unescape(QString text) {
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  text.replace(QLatin1String("&#39;"), QLatin1String("'"));
  text.replace(QLatin1String("&#x27;"), QLatin1String("'"));
  text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  return text;
}

bool isPlaceholderTitle(const QString& name) {
  static const QRegularExpression placeholder(
      QStringLiteral("^(redirect(ing)?|loading|just a moment|please wait|attention required|one moment|"
                     "moved( permanently)?|30[1278]( found| moved| redirect)?|untitled|document|index|home)"
                     "\\b[\\s.…!]*"),
      kNoCase);
  return placeholder.match(name).hasMatch();
}

// The tag name goes into the pattern unescaped, so it must be a plain word. The word boundary
// keeps "link" from matching a longer tag name.
QList<QString> tagsOf(const QString& html, const QString& tagName) {
  const QRegularExpression tag(QStringLiteral("<") + tagName + QStringLiteral("\\b[^>]*>"), kNoCase);
  QList<QString> out;
  for (auto it = tag.globalMatch(html); it.hasNext();) out.push_back(it.next().captured(0));
  return out;
}

QString attr(const QString& tag, const QString& name) {
  const QRegularExpression pattern(QStringLiteral("\\b") + QRegularExpression::escape(name) +
                                       QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                   kNoCase);
  const QRegularExpressionMatch match = pattern.match(tag);
  if (!match.hasMatch()) return {};
  for (int group = 1; group <= 3; ++group) {
    // Exactly one of the three groups takes part: double-quoted, single-quoted or bare. Testing
    // its start and not its text lets an empty quoted value count as found.
    if (match.capturedStart(group) >= 0) return unescape(match.captured(group).trimmed());
  }
  return {};
}

// The key must be lower case, since only the tag's side is lowered. The first tag with the key
// decides, even when its content is empty.
QString meta(const QList<QString>& metaTags, const QString& key) {
  for (const QString& tag : metaTags) {
    QString which = attr(tag, QStringLiteral("property"));
    if (which.isEmpty()) which = attr(tag, QStringLiteral("name"));
    if (which.toLower() == key) return attr(tag, QStringLiteral("content"));
  }
  return {};
}

QString firstTitle(const QString& html) {
  static const QRegularExpression title(QStringLiteral("<title[^>]*>([\\s\\S]*?)</title>"), kNoCase);
  const QRegularExpressionMatch match = title.match(html);
  return match.hasMatch() ? unescape(match.captured(1)) : QString();
}

// Cuts by UTF-16 units, never between the halves of a surrogate pair.
QString shortened(const QString& name) {
  if (name.size() <= kMaxNameLength) return name;
  qsizetype cut = kMaxNameLength;
  // With a high surrogate at index 59 the cut moves to 59, which drops the whole pair.
  if (name.at(cut - 1).isHighSurrogate()) --cut;
  return name.left(cut) + QStringLiteral("…");
}

QString pickName(const QList<QString>& metaTags, const QString& html) {
  const QString candidates[] = {meta(metaTags, QStringLiteral("og:site_name")), meta(metaTags, QStringLiteral("og:title")),
                                firstTitle(html)};
  for (const QString& raw : candidates) {
    const QString name = raw.simplified();
    // A replacement character is the mark of bytes that did not decode as UTF-8; such a name is
    // passed over for the next source.
    if (name.isEmpty() || name.contains(QChar::ReplacementCharacter) || isPlaceholderTitle(name)) continue;
    return shortened(name);
  }
  return {};
}

}  // namespace

ParsedLinkMeta parseLinkMeta(const QString& html, const QUrl& page) {
  ParsedLinkMeta out;
  out.name = pickName(tagsOf(html, QStringLiteral("meta")), html);

  QList<QUrl> touch;
  QList<QUrl> plain;
  QList<QUrl> svg;
  for (const QString& tag : tagsOf(html, QStringLiteral("link"))) {
    const QString rel = attr(tag, QStringLiteral("rel")).toLower();
    const QString href = attr(tag, QStringLiteral("href"));
    const QUrl target(href, QUrl::StrictMode);
    // An empty href would resolve to the page itself, so it is dropped before resolving.
    if (href.isEmpty() || !rel.contains(QLatin1String("icon")) || !target.isValid()) continue;
    const QUrl resolved = page.resolved(target);
    // Tested first, so an SVG touch icon lands in the SVG group and not among the touch icons.
    if (href.toLower().contains(QLatin1String(".svg")) ||
        attr(tag, QStringLiteral("type")).toLower().contains(QLatin1String("svg"))) {
      svg.push_back(resolved);
    } else if (rel.contains(QLatin1String("apple-touch-icon"))) {
      touch.push_back(resolved);
    } else {
      plain.push_back(resolved);
    }
  }
  out.icons = touch + plain;
  // Added whatever the page says, so the list is never empty.
  out.icons.push_back(page.resolved(QUrl(QStringLiteral("/favicon.ico"))));
  out.icons += svg;
  return out;
}

bool isSvgIcon(const QByteArray& bytes) {
  // The cut may split a multi-byte character at the end, which does not matter as only ASCII marks
  // are searched.
  const QString head = QString::fromUtf8(bytes.left(kSvgSniffBytes));
  return head.contains(QLatin1String("<svg")) || head.contains(QLatin1String("<?xml"));
}

}  // namespace velaro::app

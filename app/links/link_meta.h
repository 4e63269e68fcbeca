#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// What a link preview shows of a web page: its name and site icon, read from
// the page's HTML with a few regular expressions (no HTML parser).
namespace velaro::app {

struct LinkMeta {
  QString name;                    // may be empty
  std::optional<QByteArray> icon;  // one SVG or bitmap image
  bool operator==(const LinkMeta&) const = default;
};

struct ParsedLinkMeta {
  QList<QUrl> icons;  // candidates, best first
  QString name;
};

// The page's name (site name, title, or the title tag; placeholders such as
// "Just a moment..." skipped; cut to 60 characters and "…") and its icon
// candidates: touch icons, plain icons, the site's /favicon.ico, then SVG
// icons, each group in document order.
ParsedLinkMeta parseLinkMeta(const QString& html, const QUrl& page);

// Whether the first 512 bytes look like SVG.
bool isSvgIcon(const QByteArray& bytes);

}  // namespace velaro::app

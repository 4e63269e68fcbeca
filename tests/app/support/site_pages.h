#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <stdexcept>

#include "links/link_fetcher.h"
#include "support/png_bytes.h"

// Web sites the test plays for the link previews: a page or an icon by its
// address; every other address fails like a dead host.
namespace velaro::app::testing {

class SitePages final : public LinkFetcher {
 public:
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl url, qint64 /*maxBytes*/) override {
    ++fetches[url.toString()];
    const auto found = bodies.constFind(url.toString());
    if (found == bodies.cend()) throw std::runtime_error("no route");
    co_return *found;
  }

  // A page named `name` whose icon is `icon` at `iconAddress`.
  void site(const QString& page, const QString& name, const QString& iconAddress, const QByteArray& icon) {
    bodies.insert(page, {QStringLiteral("<title>%1</title><link rel=\"icon\" href=\"%2\">").arg(name, iconAddress).toUtf8(),
                         QStringLiteral("text/html")});
    bodies.insert(iconAddress, {icon, QStringLiteral("image/png")});
  }

  QHash<QString, FetchedBody> bodies;
  QHash<QString, int> fetches;
};

// A square PNG of one colour.
inline QByteArray squarePng(int side, QColor colour = QColor(0x21, 0x96, 0xF3)) {
  QImage picture(side, side, QImage::Format_ARGB32);
  picture.fill(colour);
  return velaro::testing::pngBytes(picture);
}

}  // namespace velaro::app::testing

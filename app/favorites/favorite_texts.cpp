/*
 * Turns a favorite into the labels, the thumbnail and the menu data that lists and pages show. The
 * functions only read what they are given and can be called in any order; the current time comes
 * in as an argument, so none of them reads the clock. One table ties each filter to its key and
 * label, and both the list of filters and the lookup by key read it. Where a source, place, note
 * or media item is absent, the result falls back to a word for the kind or to an empty value.
 */
#include "favorites/favorite_texts.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <array>

#include "l10n/localisation.h"
#include "links/link_rules.h"

namespace velaro::app::favorites {
namespace {

QDate localDateOf(models::Time at) { return QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(at)).date(); }

// A text of nothing but spaces also gives the fallback. Only the fallback goes through t; the
// user's own text is returned as written, less the outer spaces.
QString trimmedOr(const QString& text, const char* fallback) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? t(QString::fromUtf8(fallback)) : trimmed;
}

struct FilterName {
  FavFilter filter;
  const char* key;
  const char* label;
};
// The order here is the order of the filter rows. The labels stay untranslated in the table and go
// through t at each call; the keys are read as Latin-1, so they have to stay plain ASCII.
constexpr std::array kFilterNames{
    FilterName{FavFilter::link, "link", "链接"}, FilterName{FavFilter::media, "media", "图片与视频"},
    FilterName{FavFilter::file, "file", "文件"}, FilterName{FavFilter::audio, "audio", "语音"},
    FilterName{FavFilter::note, "note", "笔记"}, FilterName{FavFilter::location, "location", "位置"}};

}  // namespace

QList<FavFilterEntry> favFilterEntries() {
  QList<FavFilterEntry> entries;
  for (const FilterName& each : kFilterNames) {
    entries.append({each.filter, QString::fromLatin1(each.key), t(QString::fromUtf8(each.label))});
  }
  return entries;
}

std::optional<FavFilter> favFilterOfKey(const QString& key) {
  for (const FilterName& each : kFilterNames) {
    // The comparison is case-sensitive: "link" finds its filter, "Link" finds none.
    if (key == QLatin1String(each.key)) return each.filter;
  }
  return std::nullopt;
}

QString favDateLabel(models::Time at, models::Time now) {
  const QDate day = localDateOf(at);
  // Calendar days, so that a day of 23 hours is still one day.
  const qint64 days = day.daysTo(localDateOf(now));
  // 23:50 and 00:10 the next morning lie 20 minutes apart but one calendar day, which gives "昨天".
  // A time on a later day than now gives a negative count and so shows its date.
  if (days == 0) return t(QStringLiteral("今天"));
  if (days == 1) return t(QStringLiteral("昨天"));
  return t(QStringLiteral("{p0}年{p1}月{p2}日"), {{QStringLiteral("p0"), QString::number(day.year())},
                                                  {QStringLiteral("p1"), QString::number(day.month())},
                                                  {QStringLiteral("p2"), QString::number(day.day())}});
}

QString favLinkDomain(const QString& text) {
  const QList<QString> links = models::favLinksIn(text, normalizeLink);
  if (links.isEmpty()) return {};
  // Strict parsing leaves the host empty when QUrl rejects the link, and the label is then empty
  // as well.
  QString host = QUrl(links.first(), QUrl::StrictMode).host();
  if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
  return host;
}

QString favSummary(const models::FavItem& item) {
  using models::FavKind;
  switch (item.kind) {
    case FavKind::text:
    // Each line break inside the text becomes one space, so two in a row leave two spaces.
    case FavKind::link: return item.text.trimmed().replace(u'\n', u' ');
    case FavKind::image: return trimmedOr(item.text, "图片");
    case FavKind::video: return trimmedOr(item.text, "视频");
    // An album of four items reads "相册 · 4".
    case FavKind::album: return t(QStringLiteral("相册")) + QStringLiteral(" · ") + QString::number(item.media.size());
    case FavKind::file: return item.media.isEmpty() ? QString() : item.media.first().info.name;
    case FavKind::audio: return t(QStringLiteral("语音"));
    case FavKind::location: return trimmedOr(item.loc ? item.loc->name : QString(), "位置");
    case FavKind::note: {
      const QString lines = item.note ? item.note->plainText() : QString();
      // The first line stands for the whole note; a note without any text shows the word for its
      // kind.
      return lines.isEmpty() ? t(QStringLiteral("笔记")) : lines.section(u'\n', 0, 0);
    }
  }
  return {};
}

QByteArray favPicture(const models::FavItem& item) {
  using models::FavKind;
  if (item.kind == FavKind::image || item.kind == FavKind::video || item.kind == FavKind::album) {
    return item.media.isEmpty() ? QByteArray() : item.media.first().info.thumb;
  }
  if (item.kind == FavKind::note && item.note) {
    const models::NoteBlock* image = item.note->firstImage();
    return image ? image->thumb : QByteArray();
  }
  return {};
}

QString favOriginLine(const models::FavItem& item, models::Time now) {
  QStringList parts;
  if (item.source) {
    parts.append(item.source->senderName);
    const QString& chat = item.source->chatName;
    // Sender "Ann" in a chat also named "Ann" gives "Ann · 今天"; in the chat "Team" it gives "Ann ·
    // Team · 今天".
    if (!chat.isEmpty() && chat != item.source->senderName) parts.append(chat);
  }
  // This is the day the favorite was made, not the day the message was sent. It is added even
  // without a source, so the line has at least this part.
  parts.append(favDateLabel(item.createdAt, now));
  return parts.join(QStringLiteral(" · "));
}

QString favSourceLine(const models::FavItem& item) {
  if (!item.source) return {};
  QStringList parts{item.source->senderName, item.source->chatName};
  // Empty names go before the join, which would otherwise leave a separator with nothing beside
  // it. Unlike in favOriginLine, two equal names both stay.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" · "));
}

QVariantList favMenuEntries(bool forwardable) {
  const auto entry = [](const char* label, const char* icon, bool destructive) {
    return QVariantMap{{QStringLiteral("label"), t(QString::fromUtf8(label))},
                       {QStringLiteral("icon"), QString::fromUtf8(icon)},
                       {QStringLiteral("destructive"), destructive}};
  };
  QVariantList entries;
  // Without this entry the delete entry moves from index 1 to index 0, so a position alone does
  // not tell which entry was chosen.
  if (forwardable) entries.append(entry("转发", "↗", false));
  entries.append(entry("删除", "🗑", true));
  return entries;
}

}  // namespace velaro::app::favorites

/*
 * Turns the moments of one source (the timeline, a friend's feed or a single moment) into list
 * rows and carries out the taps on them. State and video thumbnail changes run refresh(), which
 * rebuilds the tiles, hands them to applyRows and closes a single-moment page whose moment has
 * gone. Taps name a tile by its key; momentOf() finds the moment again in the current source, and
 * the work then starts detached. At most one comment input is open at a time, owned by this model.
 */
#include "mobile/moments/moment_tiles_model.h"

#include <algorithm>

#include "chat/open_link.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/bubble/media_text.h"
#include "screens/moments/moment_actions.h"
#include "screens/moments/moment_rows.h"
#include "services/moments/friend_feed_view.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {
namespace {

using moments::MomentService;

// The author is part of the key because a moment is identified by id and author together: "a/7"
// and "b/7" are different tiles.
QString tileKey(const models::Moment& moment) { return moment.author + u'/' + moment.id; }

bool isFriend(const models::SubAccount& account, const QString& sid) {
  return std::ranges::any_of(account.friends, [&](const FriendPtr& contact) { return contact->sid == sid; });
}

// Escaped for styled text, line breaks kept.
QString styled(const QString& text) {
  // Escaping comes first; the other way round the inserted breaks would be escaped and shown as
  // text.
  return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// Copies the plain text between links and wraps each link in an anchor that holds its number, not
// its address. With one link at 4 of length 6, mid(0, 4) goes before it and mid(10) after it. The
// links must come in ascending order without overlap. The numbers start at 0 and match the list
// that openLink() parses from the same text.
QString linkedText(const QString& text) {
  QString out;
  qsizetype from = 0;
  int index = 0;
  for (const moments::MomentLink& link : moments::momentLinks(text)) {
    out += styled(text.mid(from, link.start - from));
    out += QStringLiteral("<a href=\"#%1\">").arg(index++) + styled(link.url) + QStringLiteral("</a>");
    from = link.start + link.length;
  }
  return out + styled(text.mid(from));
}

}  // namespace

MomentTilesModel::MomentTilesModel(MomentPageServices services, UserReporter& reports, AccountPtr account,
                                   Source source, QObject* parent)
    : KeyedListModel(parent),
      services_(services),
      reports_(reports),
      account_(std::move(account)),
      source_(std::move(source)),
      subscription_(services.state, [this] { refresh(); }) {
  // Thumbnails arrive apart from state changes, and the media items are built from their cache, so
  // the tiles are rebuilt then too.
  connect(&services_.state.videoThumbs(), &VideoThumbCache::changed, this, [this] { refresh(); });
  refresh();
}

int MomentTilesModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QHash<int, QByteArray> MomentTilesModel::roleNames() const {
  return {{KeyRole, "key"},
          {AvatarRole, "avatar"},
          {NameRole, "name"},
          {AuthorOpensRole, "authorOpens"},
          {TextRole, "text"},
          {MediaRole, "media"},
          {ColumnsRole, "columns"},
          {SingleWidthRole, "singleWidth"},
          {SingleHeightRole, "singleHeight"},
          {TimeRole, "time"},
          {OwnRole, "own"},
          {AudienceRole, "audience"},
          {UnsentRole, "unsent"},
          {ActionsRole, "actions"},
          {LikeLabelRole, "likeLabel"},
          {LikersRole, "likers"},
          {CommentsRole, "comments"}};
}

QVariant MomentTilesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const MomentTile& tile = rows_[index.row()];
  switch (role) {
    case KeyRole: return tile.key;
    case AvatarRole: return tile.avatar;
    case NameRole: return tile.name;
    case AuthorOpensRole: return tile.authorOpens;
    case TextRole: return tile.text;
    case MediaRole: return tile.media;
    case ColumnsRole: return tile.columns;
    case SingleWidthRole: return tile.single.width();
    case SingleHeightRole: return tile.single.height();
    case TimeRole: return tile.time;
    case OwnRole: return tile.own;
    case AudienceRole: return tile.audience;
    case UnsentRole: return tile.unsent;
    case ActionsRole: return tile.actions;
    case LikeLabelRole: return tile.likeLabel;
    case LikersRole: return tile.likers;
    case CommentsRole: return tile.comments;
    default: return {};
  }
}

QList<models::Moment> MomentTilesModel::shownMoments() const {
  switch (source_.kind) {
    case Source::timeline: return MomentService::timeline(*account_);
    case Source::friendFeed: return moments::visibleFeedMoments(*account_, source_.id);
    case Source::one: {
      // A moment that is missing or no longer alive gives an empty list, so its page shows no tile
      // while it waits to be closed.
      const models::Moment* moment = moments::findMoment(*account_, source_.id, source_.author);
      if (moment && MomentService::alive(*account_, *moment)) return {*moment};
      return {};
    }
  }
  return {};
}

MomentTile MomentTilesModel::tileOf(const models::Moment& moment, models::Time now) const {
  // authorOpens uses the same test as openAuthor(), so a name offered as a link does lead to a
  // page: the author must be someone else and still a friend.
  MomentTile tile{.key = tileKey(moment),
                  .id = moment.id,
                  .author = moment.author,
                  .avatar = momentAvatar(*account_, moment.author),
                  .name = moments::momentPersonName(*account_, moment.author),
                  .authorOpens = !moment.outgoing && isFriend(*account_, moment.author),
                  .text = linkedText(moment.text),
                  .media = momentMediaItems(moment, services_.state.videoThumbs()),
                  .time = formatTime(moment.at, now),
                  .own = moment.outgoing};
  // A lone item gets its own display size and keeps the default columns; two or more get a column
  // count and keep the default size. Without media both stay at their defaults.
  if (moment.media.size() == 1) {
    tile.single = mediaDisplaySize(moment.media.first());
  } else if (!moment.media.isEmpty()) {
    tile.columns = moments::momentGridColumns(moment.media.size());
  }
  if (moment.outgoing) tile.audience = moments::momentAudienceLabel(moment);
  // Three entries in unsent give "3 人未送达，点击重试"; with none the label stays empty, and retry()
  // refuses as well.
  if (!moment.unsent.isEmpty()) {
    tile.unsent = t(QStringLiteral("{p0} 人未送达，点击重试"),
                    {{QStringLiteral("p0"), QString::number(moment.unsent.size())}});
  }
  // A read-only list leaves these fields at their defaults. Otherwise own moments still show likes
  // and comments, and only actions is off for them.
  if (!readOnly()) {
    tile.actions = !moment.outgoing;
    tile.likeLabel = momentLikeLabel(*account_, moment);
    tile.likers = momentLikerNames(*account_, moment);
    tile.comments = momentCommentRows(*account_, moment);
  }
  return tile;
}

void MomentTilesModel::refresh() {
  // Taken once per pass, so all tiles measure their time labels from the same instant.
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  QList<MomentTile> next;
  for (const models::Moment& moment : shownMoments()) next.append(tileOf(moment, now));
  applyRows(rows_, std::move(next));
  closeWhenGone();
  emit changed();
}

void MomentTilesModel::closeWhenGone() {
  // Lists of several moments stay open when they run empty; only the page of a single one closes.
  // closing_ keeps further refreshes from queuing a second close, and the queued call is dropped
  // if this model is destroyed first.
  if (source_.kind != Source::one || closing_ || alive()) return;
  closing_ = true;
  // After this notification: the page stack must not change inside it.
  QMetaObject::invokeMethod(
      this,
      [this] { closeMomentPage(services_.home, {QStringLiteral("moment"), source_.id}); },
      Qt::QueuedConnection);
}

// A key from the view can be older than the rows. The result is then empty and the callers do
// nothing. The moment is returned as a copy, because shownMoments() builds a temporary list.
std::optional<models::Moment> MomentTilesModel::momentOf(const QString& key) const {
  for (const models::Moment& moment : shownMoments()) {
    if (tileKey(moment) == key) return moment;
  }
  return std::nullopt;
}

void MomentTilesModel::like(const QString& key) {
  const std::optional<models::Moment> moment = momentOf(key);
  // Own moments cannot be liked, in line with actions being false on their tiles.
  if (!moment || readOnly() || moment->outgoing) return;
  startDetached(toggleMomentLike(services_.state, services_.ui, this, account_, *moment),
                QStringLiteral("like moment"));
}

void MomentTilesModel::comment(const QString& key) {
  const std::optional<models::Moment> moment = momentOf(key);
  // No peer and no comment to answer: this starts a new comment on the moment itself.
  if (moment && !readOnly()) openCommentInput(*moment, std::nullopt, std::nullopt);
}

void MomentTilesModel::tapComment(const QString& key, const QString& cid) {
  const std::optional<models::Moment> moment = momentOf(key);
  if (!moment || readOnly()) return;
  for (const models::MomentComment& comment : MomentService::comments(*account_, *moment)) {
    if (comment.cid != cid) continue;
    // A tap on the account's own comment leads to its deletion, a tap on anyone else's to an
    // answer.
    if (comment.from == account_->sid()) {
      startDetached(deleteMomentComment(services_.state, services_.ui, this, account_, *moment, comment),
                    QStringLiteral("delete moment comment"));
    } else {
      // Under an own moment the answer must name the viewer whose thread it joins, taken from the
      // tapped comment; under someone else's moment no peer is given.
      openCommentInput(*moment, moment->outgoing ? std::optional<QString>(comment.peer) : std::nullopt, comment);
    }
    return;
  }
}

void MomentTilesModel::openCommentInput(const models::Moment& moment, std::optional<QString> peer,
                                        std::optional<models::MomentComment> replyTo) {
  // An input still open is dropped first, draft included, so commentInput_ never loses track of
  // one.
  closeCommentInput();
  commentInput_ = new MomentCommentInputModel(
      services_.state, account_, {.moment = moment, .peer = std::move(peer), .replyTo = std::move(replyTo)}, this);
  connect(commentInput_, &MomentCommentInputModel::finished, this, &MomentTilesModel::closeCommentInput);
  emit commentInputChanged();
}

void MomentTilesModel::closeCommentInput() {
  if (!commentInput_) return;
  // This also runs as the slot of the input's own finished signal, so deleting it at once would
  // destroy the sender during its emit. The pointer is cleared before the signal, so readers
  // already find no input.
  commentInput_->deleteLater();
  commentInput_.clear();
  emit commentInputChanged();
}

void MomentTilesModel::openMore(const QString& key, QPointF at) {
  const std::optional<models::Moment> moment = momentOf(key);
  // The menu is for other people's moments only; remove() has the opposite condition and takes
  // only own ones.
  if (!moment || readOnly() || moment->outgoing) return;
  startDetached(momentMenu(services_.state, services_.ui, services_.home, reports_, this, account_, *moment, at),
                QStringLiteral("moment menu"));
}

void MomentTilesModel::remove(const QString& key) {
  const std::optional<models::Moment> moment = momentOf(key);
  if (!moment || !moment->outgoing) return;
  startDetached(removeMomentAsked(services_.state, services_.ui, services_.home, this, account_, *moment),
                QStringLiteral("remove moment"));
}

void MomentTilesModel::retry(const QString& key) {
  const std::optional<models::Moment> moment = momentOf(key);
  // Only an own moment with recipients still in unsent has anything to resend.
  if (!moment || !moment->outgoing || moment->unsent.isEmpty()) return;
  startDetached(services_.state.moments().sendKeys(account_, moment->id), QStringLiteral("resend moment keys"));
}

void MomentTilesModel::openMedia(const QString& key, int index) {
  const std::optional<models::Moment> moment = momentOf(key);
  // There is no readOnly() condition here, so media also open from a read-only list.
  if (!moment) return;
  startDetached(openMomentMedia(services_.state, services_.viewer, this, account_, *moment, index),
                QStringLiteral("open moment media"));
}

void MomentTilesModel::openAuthor(const QString& key) {
  const std::optional<models::Moment> moment = momentOf(key);
  if (moment && !moment->outgoing && isFriend(*account_, moment->author))
    services_.home.open({QStringLiteral("friend"), moment->author});
}

void MomentTilesModel::openLink(const QString& key, int index) {
  const std::optional<models::Moment> moment = momentOf(key);
  if (!moment) return;
  // Parsed again from the current text, so the index is checked against this list: with two links
  // only 0 and 1 open something.
  const QList<moments::MomentLink> links = moments::momentLinks(moment->text);
  if (index < 0 || index >= links.size()) return;
  startDetached(chat::openLink(services_.ui, services_.browser, this, {.address = links[index].url}),
                QStringLiteral("open link"));
}

double MomentTilesModel::gridWidth(int columns, double room) { return moments::momentGridWidth(columns, room); }

double MomentTilesModel::gridCellSide(int columns, double width) {
  return moments::momentGridCellSide(columns, width);
}

}  // namespace velaro::app

#include "moc_moment_tiles_model.cpp"

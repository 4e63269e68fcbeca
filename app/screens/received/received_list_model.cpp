/*
 * Lists the links or notes an account received and opens or forwards them. refresh rebuilds all
 * rows from the account's current shares whenever the state, the home model, the set of running
 * openings or, for links, the preview cache reports a change. Actions start from a row number,
 * turn it into the row's key and look the share up again, so they work on current data. Opening
 * runs through an OpeningSet guard, whose change signal leads back to refresh and updates the
 * row's opening flag.
 */
#include "screens/received/received_list_model.h"

#include <QPointer>
#include <QVariantMap>

#include "chat/open_link.h"
#include "chat_format/time_labels.h"
#include "forwarding/forward_hooks.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "runtime/detached.h"
#include "screens/pickers/option_sheet_model.h"
#include "services/favorites/note_pack.h"

namespace velaro::app {
namespace {

// The prefix keeps a group and a friend with equal ids apart: message m1 gives "g:42/m1" from
// group 42 and "f:42/m1" from friend 42.
QString shareKey(const ReceivedShare& share) {
  const QString origin = share.group ? QStringLiteral("g:") + share.group->gid : QStringLiteral("f:") + share.contact->sid;
  return origin + QLatin1Char('/') + share.message.id();
}

QString linkAddress(const models::Message& message) {
  // Text that does not normalize to a link is used as it stands, without surrounding spaces, so a
  // link row still has an address.
  return normalizeLink(message.text()).value_or(message.text().trimmed());
}

// rowOf compares this with the home pane's key, so both parts and their order must match the key
// under which the pane shows a received note.
QStringList receivedNoteKey(const QString& messageId) { return {QStringLiteral("received-note"), messageId}; }

}  // namespace

ReceivedListModel::ReceivedListModel(ReceivedListServices services, AccountPtr account, Kind kind, QObject* parent)
    : KeyedListModel(parent),
      services_(services),
      account_(std::move(account)),
      kind_(kind),
      subscription_(services_.state, [this] { refresh(); }) {
  followLanguage(this, &ReceivedListModel::textsChanged);
  // A note row's selected flag comes from the home model's pane key, so a change there has to
  // rebuild the rows.
  connect(&services_.home, &HomeModel::changed, this, &ReceivedListModel::refresh);
  // Links watch the set shared by the whole app, so a link opened elsewhere shows as opening here
  // too; notes watch this list's own set.
  connect(kind_ == Kind::Links ? &services_.links : &notesOpening_, &OpeningSet::changed, this,
          &ReceivedListModel::refresh);
  if (services_.previews && kind_ == Kind::Links)
    connect(services_.previews, &LinkMetaCache::entryArrived, this, &ReceivedListModel::refresh);
  refresh();
}

int ReceivedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ReceivedListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ReceivedRow& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.id;
    case TitleRole: return row.title;
    case AddressRole: return row.address;
    case SourceRole: return row.source;
    case TimeRole: return row.time;
    case PictureRole: return row.picture;
    case OpeningRole: return row.opening;
    case SelectedRole: return row.selected;
    default: return {};
  }
}

QHash<int, QByteArray> ReceivedListModel::roleNames() const {
  return {{IdRole, "id"},         {TitleRole, "title"},     {AddressRole, "address"}, {SourceRole, "source"},
          {TimeRole, "time"},     {PictureRole, "picture"}, {OpeningRole, "opening"}, {SelectedRole, "selected"}};
}

QString ReceivedListModel::title() const {
  return t(kind_ == Kind::Links ? QStringLiteral("网址||列表") : QStringLiteral("笔记||列表"));
}

QString ReceivedListModel::emptyText() const {
  return t(kind_ == Kind::Links ? QStringLiteral("还没有收到网址") : QStringLiteral("还没有收到笔记"));
}

QString ReceivedListModel::emptyIcon() const {
  return kind_ == Kind::Links ? QStringLiteral("🔗") : QStringLiteral("📝");
}

QVariantList ReceivedListModel::menuEntries() {
  return {QVariantMap{{QStringLiteral("label"), t(QStringLiteral("转发"))}, {QStringLiteral("icon"), QStringLiteral("↪")}}};
}

QList<ReceivedShare> ReceivedListModel::shares() const {
  return kind_ == Kind::Links ? receivedLinks(*account_, [](const QString& text) { return isLinkMessage(text); })
                              : receivedNotes(*account_);
}

std::optional<ReceivedShare> ReceivedListModel::shareOf(const QString& key) const {
  // Searches the current shares, not the rows, so the result is none once the share has left the
  // account.
  for (const ReceivedShare& share : shares()) {
    if (shareKey(share) == key) return share;
  }
  return std::nullopt;
}

ReceivedRow ReceivedListModel::rowOf(const ReceivedShare& share, models::Time now) const {
  const models::Message& message = share.message;
  ReceivedRow row{.key = shareKey(share),
                  .id = message.id(),
                  .source = receivedShareSource(services_.state.receivedShares(), *account_, share),
                  .time = formatTime(message.at(), now)};
  if (kind_ == Kind::Links) {
    row.address = linkAddress(message);
    const std::optional<LinkMeta> meta =
        services_.previews ? (*services_.previews)[row.address] : std::optional<LinkMeta>();
    // The page name needs a cached entry with a name that is not empty; until then the site name
    // stands in, and a later cache entry triggers a refresh that replaces it.
    row.title = meta && !meta->name.isEmpty() ? meta->name : siteName(row.address);
    if (meta && meta->icon) row.picture = *meta->icon;
    row.opening = services_.links.contains(message.id());
  } else {
    row.title = favorites::noteTitle(message.media()->name);
    row.picture = message.media()->thumb;
    row.opening = notesOpening_.contains(message.id());
    row.selected = services_.home.paneKey().parts == receivedNoteKey(message.id());
  }
  return row;
}

void ReceivedListModel::refresh() {
  // Taken before applyRows changes the rows, because the comparison at the end needs the earlier
  // state.
  const bool wasEmpty = rows_.isEmpty();
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  QList<ReceivedRow> next;
  QStringList addresses;
  for (const ReceivedShare& share : shares()) {
    next.append(rowOf(share, now));
    // Notes have an empty address, so a notes list never asks for previews.
    if (!next.last().address.isEmpty()) addresses.append(next.last().address);
  }
  applyRows(rows_, std::move(next));
  // Asked for only after the new rows are in place; entries that arrive later come back through
  // refresh.
  if (services_.previews && !addresses.isEmpty()) services_.previews->load(addresses);
  // rowsChanged serves the empty property alone: going from 0 to 3 rows emits it, going from 3 to
  // 4 does not.
  if (wasEmpty != rows_.isEmpty()) emit rowsChanged();
}

void ReceivedListModel::open(int row) {
  if (row < 0 || row >= rows_.size()) return;
  // The row number is only good for this moment, so the key is used to fetch the share itself.
  const std::optional<ReceivedShare> share = shareOf(rows_[row].key);
  if (!share) return;
  const QString id = share->message.id();
  if (kind_ == Kind::Links) {
    startDetached(OpeningSet::guard(&services_.links, id, [this, share = *share] { return openLink(share); }),
                  QStringLiteral("open received link"));
    return;
  }
  // A note needs both a viewer and the message's media; without either the tap does nothing.
  if (!services_.notes || !share->message.media()) return;
  notes::NoteViewer& notes = *services_.notes;
  // The closure holds its own copies of the account, id and media, and a guarded pointer to this
  // list that turns null if the list is destroyed.
  auto show = [&notes, account = account_, id, media = *share->message.media(), screen = QPointer<QObject>(this)] {
    return notes.showNote(account, id, media, screen);
  };
  startDetached(OpeningSet::guard(&notesOpening_, id, std::move(show)), QStringLiteral("open received note"));
}

QCoro::Task<void> ReceivedListModel::openLink(ReceivedShare share) {
  // Tapping the row is the user's yes: no question first.
  chat::LinkOpening opening{.address = linkAddress(share.message), .confirm = false};
  // The opening expects a resolver that takes an address, while this one is already bound to its
  // share, so the argument is dropped. With no resolver the address opens as it is.
  if (LinkResolver resolve = receivedLinkResolver(services_.state.receivedShares(), account_, share))
    opening.resolve = [resolve = std::move(resolve)](QString) { return resolve(); };
  co_await chat::openLink(services_.ui, services_.browser, this, std::move(opening));
}

void ReceivedListModel::forward(int row) {
  if (row < 0 || row >= rows_.size()) return;
  if (const std::optional<ReceivedShare> share = shareOf(rows_[row].key))
    forwardHooks().open(this, account_, share->message);
}

void ReceivedListModel::showActions(int row) {
  // The key is passed on instead of the row number, since rows may move while the sheet is open.
  if (row >= 0 && row < rows_.size()) startDetached(actionsOf(rows_[row].key), QStringLiteral("received item actions"));
}

QCoro::Task<void> ReceivedListModel::actionsOf(QString key) {
  // The list can be destroyed while the sheet waits for an answer, so after the await members are
  // reached only through this guarded pointer.
  QPointer<ReceivedListModel> self(this);
  const QString forwardKey = QStringLiteral("forward");
  QList<SheetOption> options{{forwardKey, QStringLiteral("↪"), t(QStringLiteral("转发"))}};
  const std::optional<QString> chosen = co_await chooseOption(services_.ui, std::move(options), true);
  // A dismissed sheet gives no value, which also compares unequal to the key, so this one test
  // covers both cases.
  if (!self || chosen != forwardKey) co_return;
  // Looked up only now, because the share may have gone while the sheet was open; then nothing is
  // forwarded.
  if (const std::optional<ReceivedShare> share = self->shareOf(key))
    forwardHooks().open(self, self->account_, share->message);
}

}  // namespace velaro::app

/*
 * Keeps unsaved notes in one side file per account and later tries to save them as favorites.
 * Keeping a draft loads the whole list, appends to it and writes it back; recovery loads the list,
 * saves each draft in turn and writes back those that failed. Both run as jobs on the same queue,
 * because two overlapping read-and-write rounds would each start from the old list and the later
 * write would lose the other's change.
 */
#include "notes/note_drafts.h"

#include <exception>

#include "models/base64url.h"
#include "runtime/errors.h"
#include "runtime/log.h"

namespace velaro::app::notes {
namespace {

models::Json noteDraftToJson(const NoteDraft& draft) {
  models::Json files = models::Json::object();
  for (const auto& [name, bytes] : draft.files) {
    files[name.toStdString()] = models::toBase64Url(bytes).toStdString();
  }
  return {{"item", draft.itemId.toStdString()}, {"note", models::noteDocToJson(draft.note)}, {"files", files}};
}

// A missing key or a file that does not decode throws, and since load() reads every entry through
// here, one bad draft fails the whole load.
NoteDraft noteDraftFromJson(const models::Json& json) {
  NoteDraft draft{.itemId = QString::fromStdString(json.at("item").get<std::string>()),
                  .note = models::noteDocFromJson(json.at("note"))};
  for (const auto& [name, text] : json.at("files").items()) {
    const std::optional<QByteArray> bytes = models::fromBase64Url(QByteArray::fromStdString(text.get<std::string>()));
    if (!bytes) throw StateError(QStringLiteral("a note draft's file does not read"));
    draft.files[QString::fromStdString(name)] = *bytes;
  }
  return draft;
}

// With no match the draft is saved without an item to update: its id was empty, or the favorite
// has gone from the account since.
std::optional<models::FavItem> noteDraftItem(const models::SubAccount& account, const QString& id) {
  if (id.isEmpty()) return std::nullopt;
  for (const models::FavItem& item : account.favorites) {
    if (item.id == id) return item;
  }
  return std::nullopt;
}

}  // namespace

QCoro::Task<QList<NoteDraft>> NoteDrafts::load(const AccountPtr& account) {
  const std::optional<models::Json> stored = co_await store_.loadSideFile(
      SideFile::noteDrafts, account->master().id, account->keys.uid, account->master().localKey);
  QList<NoteDraft> drafts;
  if (!stored) co_return drafts;
  for (const models::Json& entry : stored->at("drafts")) drafts.append(noteDraftFromJson(entry));
  co_return drafts;
}

// Replaces the whole file, so the caller must pass every draft that is to stay. An empty list
// deletes the file, which load() then reads as no drafts.
QCoro::Task<void> NoteDrafts::store(const AccountPtr& account, const QList<NoteDraft>& drafts) {
  const QString& identity = account->master().id;
  if (drafts.isEmpty()) {
    co_await store_.deleteSideFile(SideFile::noteDrafts, identity, account->keys.uid);
    co_return;
  }
  models::Json entries = models::Json::array();
  for (const NoteDraft& draft : drafts) entries.push_back(noteDraftToJson(draft));
  const models::Json file{{"drafts", std::move(entries)}};
  co_await store_.saveSideFile(SideFile::noteDrafts, identity, account->keys.uid, account->master().localKey, file);
}

QCoro::Task<void> NoteDrafts::keep(AccountPtr account, NoteDraft draft) {
  QCoro::Task<void> keeping = queue_.run([this, account, draft = std::move(draft)]() -> QCoro::Task<void> {
    QList<NoteDraft> drafts;
    try {
      drafts = co_await load(account);
    } catch (const std::exception&) {
      // An unreadable file holds nothing this draft could save.
      relayLog(QStringLiteral("load note drafts failed: ") + logType(std::current_exception()));
    }
    drafts.append(draft);
    co_await store(account, drafts);
  });
  co_await std::move(keeping);
}

QCoro::Task<NoteDrafts::Recovery> NoteDrafts::recover(favorites::FavoriteService& favorites, AccountPtr account) {
  QCoro::Task<Recovery> recovering = queue_.run([this, &favorites, account]() -> QCoro::Task<Recovery> {
    const QList<NoteDraft> drafts = co_await load(account);
    if (drafts.isEmpty()) co_return Recovery{};
    QList<NoteDraft> left;
    // A failure is caught for each draft, so one that cannot be saved does not hold back those
    // after it.
    for (const NoteDraft& draft : drafts) {
      try {
        QCoro::Task<models::FavItem> saving =
            favorites.saveNote(account, draft.note, noteDraftItem(*account, draft.itemId), draft.files);
        co_await std::move(saving);
      } catch (const std::exception&) {
        relayLog(QStringLiteral("save note draft failed: ") + logType(std::current_exception()));
        left.append(draft);
      }
    }
    // The file lists every draft until this write, so a recovery cut short during the loop loses
    // none. Of three drafts with one failing, the file keeps one and the result is saved 2, left
    // 1.
    co_await store(account, left);
    co_return Recovery{.saved = static_cast<int>(drafts.size() - left.size()), .left = static_cast<int>(left.size())};
  });
  co_return co_await std::move(recovering);
}

}  // namespace velaro::app::notes

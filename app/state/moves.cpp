/*
 * Moves an identity's accounts to another device by way of a sealed file on the relay. startMove
 * seals and uploads the export and returns a ticket, which checkMoved and endMove use afterwards.
 * On the receiving side openMoveCode fetches and opens the document, importAccounts builds the
 * accounts, and clearMoveFile deletes the upload. Import goes SID by SID: the imported SID state
 * is put into the identity before its accounts are built, and the earlier state returns if
 * building or takeover fails. importAccounts and clearMoveFile each wipe their own copy of the
 * document.
 */
#include <algorithm>
#include <map>

#include "bindings/files.h"
#include "bindings/group.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "media/blob_errors.h"
#include "media/blob_urls.h"
#include "models/accounts_json.h"
#include "models/base64url.h"
#include "models/groups_json.h"
#include "models/json_error.h"
#include "models/wipe_key.h"
#include "moves/account_export.h"
#include "moves/move_code.h"
#include "network/error_text.h"
#include "relay_client/relay_exception.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"

// Moving an identity's accounts to another device through the relay's
// transfer storage, and importing them there.
namespace velaro::app {
namespace {

using models::Json;

// What a replaced sub-account keeps of its own on this device.
constexpr const char* kLocalHistoryKeys[] = {"conversations",      "callLogs",   "backups",
                                             "multiSends",         "broadcasts", "linkRootTokens",
                                             "linkTokenLifetimes", "linkHistory"};
// What a known group keeps of its own: its log keys, read state and marks.
constexpr const char* kLocalGroupFields[] = {"hk", "prevHk", "unread", "pins", "pinsEarly", "recalledEarly"};

std::string text(const QString& value) { return value.toStdString(); }

// Keeps the order of the identity's list; startMove relies on that when it takes the first account
// as mover.
QList<AccountPtr> exportableOf(const models::MasterAccount& identity) {
  QList<AccountPtr> accounts;
  for (const AccountPtr& account : identity.subs) {
    if (exportable(*account)) accounts.append(account);
  }
  return accounts;
}

// The sealed export, with "mover"; the plain document never outlives the call.
QByteArray sealedExport(const models::MasterAccount& identity, const SecretBytes& seed,
                        const QString& moverSid, std::int64_t nowMs) {
  Json document = accountExportJson(identity, nowMs);
  // clearMoveFile reads this field on the receiving side to find the account whose keys can delete
  // the upload.
  document["mover"] = text(moverSid);
  std::exception_ptr failure;
  QByteArray sealed;
  try {
    sealed = sealAccountExport(seed, document);
  } catch (...) {
    // Held back so that the document is wiped before the exception leaves.
    failure = std::current_exception();
  }
  wipeExportDocument(document);
  if (failure) std::rethrow_exception(failure);
  return sealed;
}

// The relay's refusals of an upload as the mover's screen words them.
std::exception_ptr uploadFailure(const std::exception_ptr& failure) {
  // Rethrows the stored exception only to sort it by type, and returns the exception to throw in
  // its place.
  try {
    std::rethrow_exception(failure);
  } catch (const TransferUnsupported&) {
    return std::make_exception_ptr(AccountExportException(t(QStringLiteral("服务器暂不支持迁移"))));
  } catch (const RelayException& refusal) {
    // The wait is named when the relay gave one: a retryAfter of 30 puts 30 into the message, and
    // without it the text asks to try again later.
    if (refusal.status() == 429) {
      const QString message = refusal.retryAfter()
                                  ? t(QStringLiteral("操作太频繁，请 {p0} 秒后再试"),
                                      {{QStringLiteral("p0"), QString::number(*refusal.retryAfter())}})
                                  : t(QStringLiteral("操作太频繁，请稍后再试"));
      return std::make_exception_ptr(AccountExportException(message));
    }
    if (refusal.status() == 503) {
      return std::make_exception_ptr(
          AccountExportException(t(QStringLiteral("迁移服务暂不可用，请稍后再试"))));
    }
  } catch (...) {
  }
  // Whatever matched no case comes back unchanged, for example a RelayException with status 500.
  return failure;
}

// A missing value and one of another type raise the same JsonError, which names the key. The
// result refers into the given object and lives no longer than it.
const Json& requiredArray(const Json& object, const char* key) {
  const Json* value = models::presentValue(object, key);
  if (!value || !value->is_array()) throw models::JsonError(models::JsonError::Kind::type, "not a list", key);
  return *value;
}

models::SidState movedSidState(const Json& sids, const QString& sid) {
  const Json* found = models::presentValue(sids, text(sid).c_str());
  if (!found) throw models::JsonError(models::JsonError::Kind::type, "missing", "sids." + text(sid));
  models::SidState moved = models::sidStateFromJson(*found);
  // The flag describes the SID on the exporting side. Here it starts cleared, and the takeover in
  // importAccounts decides whether the state stays.
  moved.inUseElsewhere = false;
  return moved;
}

// The entry with the local sub-account's history keys on top.
Json withLocalHistory(Json entry, const models::SubAccount* local) {
  if (!local) return entry;
  const Json own = models::subAccountToJson(*local, false);
  for (const char* key : kLocalHistoryKeys) {
    const auto found = own.find(key);
    // A local value replaces the exported one; where the local one is absent or null, the exported
    // one stands.
    if (found != own.end() && !found->is_null()) entry[key] = *found;
  }
  return entry;
}

Json withLocalGroupFields(Json meta, const models::Group* local) {
  // A group not known here keeps the exported meta as it is. For a known one the local fields win:
  // with 0 unread in the export and 3 here, it stays at 3.
  if (!local) return meta;
  const Json own = models::groupToJson(*local);
  for (const char* key : kLocalGroupFields) {
    const auto found = own.find(key);
    if (found != own.end() && !found->is_null()) meta[key] = *found;
  }
  return meta;
}

}  // namespace

QCoro::Task<MoveTicket> AppState::startMove(MasterPtr identity) {
  co_await requireNetwork();
  const QList<AccountPtr> accounts = exportableOf(*identity);
  if (accounts.isEmpty()) throw AccountExportException(t(QStringLiteral("没有可以迁移的账号")));
  // The first exportable account acts for the whole identity: its SID and key authorize the upload
  // now and the deletion in endMove.
  const AccountPtr mover = accounts.first();

  BlobPayload payload;
  {
    // The seed lives in this block only, so it is gone before the upload is awaited.
    SecretBytes seed = co_await readSeed(identity);
    payload.ct = sealedExport(*identity, seed, mover->sid(), clock_.nowMs());
  }
  // The seed's read may have let a takeover elsewhere drop the mover's keys.
  if (!mover->device()) throw AccountExportException(t(QStringLiteral("没有可以迁移的账号")));
  // Hash and size are taken from the sealed bytes, which are what gets uploaded, and before the
  // payload is moved away.
  payload.ctSha256 = sha256({.data = payload.ct});
  payload.size = payload.ct.size();

  BlobUpload upload;
  std::exception_ptr failure;
  try {
    // The upload works on its own copy, so it does not depend on the device's keys still being
    // there while it is awaited.
    const SecretBytes dkSeed = SecretBytes::copyOf(mover->device()->dk_seed.view());
    QCoro::Task<BlobUpload> uploading = blobClient_->uploadTransfer(mover->sid(), dkSeed, std::move(payload));
    upload = co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  // Translated outside the handler, so the caller sees either the worded refusal or the original
  // exception.
  if (failure) std::rethrow_exception(uploadFailure(failure));
  co_return MoveTicket{.code = MoveCode(upload.downloadUrl).encode(),
                       .mover = mover,
                       .transferId = upload.id,
                       .expiresAt = upload.expiresAt,
                       .accounts = accounts};
}

QCoro::Task<bool> AppState::checkMoved(MoveTicket ticket) {
  QSet<QString> asked;
  bool allMoved = true;
  for (const AccountPtr& account : ticket.accounts) {
    // Several sub-accounts can share a SID, and one answer serves them all: three accounts on two
    // SIDs make two requests.
    if (asked.contains(account->sid())) continue;
    asked.insert(account->sid());
    QCoro::Task<bool> checking = messenger_->checkMovedAway(account);
    // The await stands left of the && on purpose. The other way round, the first account not yet
    // moved would stop the remaining SIDs from being asked.
    allMoved = co_await std::move(checking) && allMoved;
  }
  if (allMoved) notifyListeners();
  co_return allMoved;
}

QCoro::Task<void> AppState::endMove(MoveTicket ticket) {
  const AccountPtr mover = ticket.mover;
  // Without the mover's device keys the deletion cannot be authorized, so the call ends quietly.
  if (!mover || !mover->device()) co_return;
  const SecretBytes dkSeed = SecretBytes::copyOf(mover->device()->dk_seed.view());
  QCoro::Task<void> deleting = blobClient_->deleteTransfer(mover->sid(), dkSeed, ticket.transferId);
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete move file failed: "));
}

QCoro::Task<models::Json> AppState::openMoveCode(MasterPtr identity, QString text) {
  // Parsed before the network check, so a foreign code is refused even when offline.
  const std::optional<MoveCode> code = MoveCode::tryParse(text);
  if (!code) throw AccountExportException(t(QStringLiteral("不是迁移二维码")));
  co_await requireNetwork();
  QByteArray sealed;
  bool expired = false;
  try {
    // Only the relay's own https origin is fetched, and at most its transfer size.
    QCoro::Task<QByteArray> downloading = blobClient_->downloadTransfer(code->url());
    sealed = co_await std::move(downloading);
  } catch (const BlobExpired&) {
    // Only expiry gets its own wording; other download failures reach the caller as they are.
    expired = true;
  }
  if (expired) throw AccountExportException(t(QStringLiteral("二维码已失效，请在旧设备上刷新")));
  // Read after the download, so the seed is not held in memory while the network is slow.
  SecretBytes seed = co_await readSeed(identity);
  co_return openSealedExport(seed, sealed);
}

void AppState::restoreSidState(models::MasterAccount& identity, const QString& sid,
                                std::optional<models::SidState> previous) {
  // An empty previous means the SID was unknown before, so its entry is removed rather than left
  // behind with the state of a failed import.
  if (previous) {
    identity.sids[sid] = std::move(*previous);
  } else {
    identity.sids.remove(sid);
  }
}

// The sub-accounts and groups built from one SID's entries, not yet listed.
struct AppState::ImportedSid {
  struct NewAccount {
    AccountPtr account;
    AccountPtr local;  // the sub-account of the same uid it replaces
    // Kept apart because importAccounts applies them a second time after loading a replaced
    // account's stored data.
    std::optional<Json> avatars;
  };
  QList<NewAccount> accounts;
  // Groups from the export wait here with their account until the takeover succeeded;
  // importAccounts then saves each one before listing it.
  QList<std::pair<AccountPtr, GroupPtr>> groups;
};

// Builds accounts and groups for one SID into out, leaving the identity's account list alone. A
// bad entry throws, and importAccounts then gives up the whole SID. The identity must already hold
// the imported SID state.
QCoro::Task<void> AppState::importSid(MasterPtr identity, QList<Json> entries, ImportedSid& out) {
  const models::Time now = models::timeFromSeconds(nowSeconds());
  for (const Json& entry : entries) {
    const QString uid = QString::fromStdString(entry.at("uid").get<std::string>());
    AccountPtr local;
    for (const AccountPtr& account : identity->subs) {
      if (account->keys.uid == uid) local = account;
    }
    Json readable = withLocalHistory(entry, local.get());
    std::optional<Json> avatars;
    if (const Json* found = models::presentValue(readable, "avatars"); found && found->is_object())
      avatars = *found;
    const Json groups =
        readable.contains("groups") && readable["groups"].is_array() ? readable["groups"] : Json::array();
    // Both are removed from the account's JSON because they are read separately: avatars by
    // avatarsFromJson, and groups in the loop below, which also needs their MLS state.
    readable.erase("groups");
    readable.erase("avatars");
    const AccountPtr account = models::subAccountFromJson(readable, *identity, now);
    wipeExportDocument(readable);
    if (avatars) models::avatarsFromJson(*account, *avatars);
    for (const FriendPtr& contact : account->friends) {
      // Old books and the time of the last request are cleared, so that requestMissingKeybooks at
      // the end of the import starts fresh on this device.
      contact->peerBooks.clear();
      contact->keybookRequestedAt = 0;
      contact->markChanged();
    }

    QSet<QString> exportedGids;
    for (const Json& item : groups) {
      const Json& meta = item.at("meta");
      const QString gid = QString::fromStdString(meta.at("gid").get<std::string>());
      exportedGids.insert(gid);
      const models::Group* known = nullptr;
      if (local) {
        for (const GroupPtr& group : local->groups) {
          if (group->gid == gid) known = group.get();
        }
      }
      Json groupJson = meta;
      // Each group first gets a random hk. withLocalGroupFields below puts back the local one if
      // the group is known here, so only a group new to this device keeps the random value.
      QByteArray hk = randomKey({});
      groupJson["hk"] = models::toBase64Url(hk).toStdString();
      models::wipeKey(&hk);
      groupJson = withLocalGroupFields(std::move(groupJson), known);
      auto group = std::make_shared<models::Group>(models::groupFromJson(groupJson));
      wipeExportDocument(groupJson);
      const Json& file = item.at("file");
      const models::GroupMeta stored = models::groupMetaFromJson(file, *group, nowSeconds());
      const std::optional<QByteArray> mls =
          models::fromBase64Url(QByteArray::fromStdString(file.at("mls").get<std::string>()));
      // Undecodable and empty state both throw, as the group cannot be read without it.
      if (!mls || mls->isEmpty())
        throw models::JsonError(models::JsonError::Kind::format, "bad MLS state", "mls");
      group->mls = *mls;
      // Only these values are taken from the stored meta; the rest comes from the exported meta
      // and from the MLS state read below.
      group->seq = stored.seq;
      group->status = stored.status;
      group->prevAdmins = stored.prevAdmins;
      group->keyUpdatedAt = 1;
      QCoro::Task<GroupInfo> reading = groupInfo({.state = group->mls});
      const GroupInfo info = co_await std::move(reading);
      group->applyInfo(info);
      out.groups.append({account, group});
    }
    if (local) {
      for (const GroupPtr& group : local->groups) {
        // Groups known here but missing from the export are carried over to the new account. An
        // active one becomes left; others keep their status.
        if (exportedGids.contains(group->gid)) continue;
        if (group->status == models::GroupStatus::active) group->status = models::GroupStatus::left;
        account->groups.append(group);
      }
    }
    out.accounts.append({account, local, std::move(avatars)});
  }
}

// Imports each SID on its own, so one that fails is counted and the next is still tried. The
// result counts entries, not SIDs: a skipped SID with two entries adds 2.
QCoro::Task<AccountImportResult> AppState::importAccounts(MasterPtr identity, Json document) {
  AccountImportResult result;
  // Entries by SID, in first-seen order; copies with secrets, wiped at the end.
  QList<std::pair<QString, QList<Json>>> bySid;
  std::exception_ptr failure;
  try {
    for (const Json& entry : requiredArray(document, "accounts")) {
      const QString sid = QString::fromStdString(models::requireObject(entry).at("sid").get<std::string>());
      const auto group = std::ranges::find_if(bySid, [&](const auto& pair) { return pair.first == sid; });
      if (group == bySid.end()) {
        bySid.append({sid, {entry}});
      } else {
        group->second.append(entry);
      }
    }
    const Json& sids = models::requireObject(document.at("sids"));
    // Every state is read before any is moved in: a bad one changes nothing.
    const auto isLive = [&identity](const QString& sid) {
      // A SID counts as live when at least one of its accounts here is not in use elsewhere. Such
      // a SID is skipped, so an import never overwrites the state this device is using.
      return std::ranges::any_of(identity->accountsOf(sid),
                                 [](const AccountPtr& account) { return !account->inUseElsewhere(); });
    };
    std::map<QString, models::SidState> movedStates;
    for (const auto& [sid, entries] : bySid) {
      if (!isLive(sid)) movedStates.emplace(sid, movedSidState(sids, sid));
    }

    QList<AccountPtr> imported;
    QList<ImportedSid::NewAccount> replaced;
    for (auto& [sid, entries] : bySid) {
      if (!movedStates.contains(sid)) {
        result.skipped += entries.size();
        continue;
      }
      std::optional<models::SidState> previous;
      // The old state is moved out, not copied, so every failure below has to hand it back through
      // restoreSidState.
      if (models::SidState* state = identity->sids.find(sid)) previous = std::move(*state);
      identity->sids[sid] = std::move(movedStates.at(sid));

      ImportedSid built;
      std::exception_ptr sidFailure;
      bool takenOver = false;
      try {
        QCoro::Task<void> building = importSid(identity, entries, built);
        co_await std::move(building);
        // Also protects the first() call below, which needs a non-empty list.
        if (built.accounts.isEmpty()) throw StateError(QStringLiteral("no accounts"));
        // One account speaks for the SID, as its sub-accounts share the state. A refusal and an
        // exception both count as failure, but only the exception is logged.
        QCoro::Task<bool> taking = direct().registration.takeOverImported(built.accounts.first().account);
        takenOver = co_await std::move(taking);
      } catch (...) {
        sidFailure = std::current_exception();
      }
      if (sidFailure || !takenOver) {
        if (sidFailure) {
          relayLog(QStringLiteral("import ") + logSid(sid) + QStringLiteral(" failed: ") +
                   logType(sidFailure) + QStringLiteral(": ") + errorText(sidFailure));
        }
        restoreSidState(*identity, sid, std::move(previous));
        result.failed += entries.size();
        continue;
      }

      for (const auto& [account, group] : built.groups) {
        // Runs only after the takeover, so a SID that failed leaves no group of its export in the
        // store.
        QCoro::Task<void> saving = store_.saveGroup(identity->id, account->keys.uid, group->gid, group->mls,
                                                   models::groupMetaToJson(*group));
        co_await std::move(saving);
        account->groups.append(group);
        unsavedThreads_.add(group);
      }
      for (ImportedSid::NewAccount& added : built.accounts) {
        const AccountPtr& account = added.account;
        // Looked up now rather than remembered, since the list may have changed during the awaits.
        // With no local account, or one no longer listed, the result is -1 and the new account is
        // appended.
        const qsizetype place = added.local ? identity->subs.indexOf(added.local) : -1;
        if (place < 0) {
          identity->subs.append(account);
          co_await saveAvatars(account);
        } else {
          // Taking over the old position keeps the order of the list, and current_ must follow, or
          // it would go on pointing at the replaced object.
          identity->subs[place] = account;
          if (current_ == added.local) current_ = account;
          replaced.append(added);
        }
        result.friends +=
            std::ranges::count_if(account->friends, [](const FriendPtr& contact) { return !contact->demo; });
        result.groups += account->groups.size();
        imported.append(account);
      }
      result.imported += entries.size();
    }

    if (!imported.isEmpty()) {
      // Replaced accounts load their stored data only after this flush, and their exported avatars
      // come last, so that loading does not override them.
      co_await flush();
      for (const ImportedSid::NewAccount& added : replaced) {
        const AccountPtr& account = added.account;
        co_await loadAccountData(account);
        if (added.avatars) {
          // Cleared first, so that an export without an avatar image does not leave the one loaded
          // from this device.
          account->setAvatarImage(std::nullopt);
          models::avatarsFromJson(*account, *added.avatars);
          co_await saveAvatars(account);
        }
      }
      openIfNone(identity, imported.first(), imported);
      for (const AccountPtr& account : imported) {
        // Both tasks run detached, so the result returns without waiting for keybooks or the
        // resume.
        startDetached(direct().keybooks.requestMissingKeybooks(account), QStringLiteral("keybook requests"));
        startDetached(resumeLogged(account), QStringLiteral("resume"));
      }
    }
  } catch (...) {
    // Held until the entry copies and the document are wiped, which has to happen on failure as
    // well.
    failure = std::current_exception();
  }
  for (auto& [sid, entries] : bySid) {
    for (Json& entry : entries) wipeExportDocument(entry);
  }
  wipeExportDocument(document);
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

QCoro::Task<void> AppState::clearMoveFile(MasterPtr identity, QString code, Json document) {
  const std::optional<MoveCode> parsed = MoveCode::tryParse(code);
  const auto mover = document.find("mover");
  // Read before the wipe below, into a string of its own. A missing or non-text mover gives an
  // empty SID, and then nothing is deleted.
  const QString moverSid = mover != document.end() && mover->is_string()
                               ? QString::fromStdString(mover->get<std::string>())
                               : QString();
  wipeExportDocument(document);
  if (!parsed || moverSid.isEmpty()) co_return;
  AccountPtr account;
  for (const AccountPtr& sub : identity->accountsOf(moverSid)) {
    // The deletion needs this device's keys for the mover's SID, so it happens only if an
    // exportable account with that SID is present, as after a successful import.
    if (exportable(*sub)) {
      account = sub;
      break;
    }
  }
  if (!account) co_return;
  const SecretBytes dkSeed = SecretBytes::copyOf(account->device()->dk_seed.view());
  // The file's id comes from the scanned code; the document supplied only the SID.
  QCoro::Task<void> deleting = blobClient_->deleteTransfer(moverSid, dkSeed, parsed->id());
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete move file failed: "));
}

}  // namespace velaro::app

/*
 * Builds the export document from a master account, seals it with the seed, opens it again and
 * counts what it holds. On the way out the document is dumped to text, compressed and sealed;
 * opening runs these steps backwards and ends with a version check. The steps leave readable key
 * material in buffers, which are overwritten before a stored exception is rethrown. The document
 * itself belongs to the caller, who has to wipe it.
 */
#include "moves/account_export.h"

#include <QSet>
#include <cstring>
#include <string>

#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/accounts_json.h"
#include "models/base64url.h"
#include "models/groups_json.h"
#include "models/json_error.h"
#include "moves/export_gzip.h"
#include "runtime/errors.h"

namespace velaro::app {
namespace {

using models::Json;

// Compared for equality on opening, so raising it makes documents written earlier unreadable.
constexpr std::int64_t kVersion = 1;

// Kept on the device: history, presets, relay bookkeeping, and the groups,
// which the export writes in a form of its own.
constexpr const char* kLocalAccountKeys[] = {
    "linkRootTokens", "linkTokenLifetimes", "linkHistory", "lastMaintain",  "requestLog", "backups",
    "multiSends",     "broadcasts",         "callLogs",    "conversations", "groups",
};
// The group's local log key, read state and marks.
constexpr const char* kLocalGroupKeys[] = {"hk", "prevHk", "unread", "pins", "pinsEarly", "recalledEarly"};

// Without a log key or MLS state even an active group is left out.
bool exportedGroup(const models::Group& group) {
  return !group.dropped && group.status == models::GroupStatus::active && group.hk && !group.mls.isEmpty();
}

// Splits a group in two: "meta" is groupToJson's object without the local keys, "file" is the MLS
// state joined with the entries of groupMetaToJson.
Json groupEntry(const models::Group& group) {
  Json meta = models::groupToJson(group);
  for (const char* key : kLocalGroupKeys) meta.erase(key);
  Json file = Json::object();
  file["mls"] = models::toBase64Url(group.mls).toStdString();
  const Json groupMeta = models::groupMetaToJson(group);
  for (auto item = groupMeta.begin(); item != groupMeta.end(); ++item) file[item.key()] = item.value();
  Json entry = Json::object();
  entry["meta"] = std::move(meta);
  entry["file"] = std::move(file);
  return entry;
}

Json accountEntry(const models::SubAccount& account) {
  Json entry = models::subAccountToJson(account, true);
  // Has to run before "groups" is set below, because that key is on the erase list too. Erasing an
  // absent key does nothing.
  for (const char* key : kLocalAccountKeys) entry.erase(key);
  entry["avatars"] = models::avatarsToJson(account);
  Json groups = Json::array();
  for (const auto& group : account.groups) {
    if (exportedGroup(*group)) groups.push_back(groupEntry(*group));
  }
  entry["groups"] = std::move(groups);
  return entry;
}

// Members of an object or items of a list; anything else counts 0.
std::int64_t sizeOf(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || !(found->is_object() || found->is_array())) return 0;
  return static_cast<std::int64_t>(found->size());
}

void wipeString(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
}

void wipeBytes(QByteArray& bytes) {
  // detach() first: writing into shared bytes would wipe a fresh copy.
  bytes.detach();
  if (!bytes.isEmpty()) explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

bool exportable(const models::SubAccount& account) { return account.device() && !account.inUseElsewhere(); }

Json accountExportJson(const models::MasterAccount& identity, std::int64_t nowMs) {
  Json document = Json::object();
  document["v"] = kVersion;
  document["at"] = nowMs;
  Json sids = Json::object();
  Json accounts = Json::array();
  for (const auto& account : identity.subs) {
    if (!exportable(*account)) continue;
    // Sub-accounts can share a SID, whose state is written once, from the first exportable one:
    // three accounts on two SIDs give two entries in "sids" and three in "accounts".
    if (!sids.contains(account->sid().toStdString())) {
      Json state = models::sidStateToJson(account->net());
      state.erase("seen");
      state.erase("inUseElsewhere");
      sids[account->sid().toStdString()] = std::move(state);
    }
    accounts.push_back(accountEntry(*account));
  }
  document["sids"] = std::move(sids);
  document["accounts"] = std::move(accounts);
  return document;
}

QByteArray sealAccountExport(const SecretBytes& seed, const Json& document) {
  std::string text = document.dump();
  QByteArray compressed;
  std::exception_ptr failure;
  QByteArray sealed;
  // A failure is held back so that the text and the compressed bytes are wiped on both paths;
  // thrown straight on, it would leave the plain document in freed memory.
  try {
    compressed = gzipCompress(text);
    sealed = sealExport({.seed = SecretBytes::copyOf(seed.view()), .plaintext = compressed});
  } catch (...) {
    failure = std::current_exception();
  }
  wipeString(text);
  wipeBytes(compressed);
  if (failure) std::rethrow_exception(failure);
  return sealed;
}

Json openSealedExport(const SecretBytes& seed, const QByteArray& container) {
  QByteArray compressed;
  try {
    // Whatever openExport throws turns into the one message below, while failures of unpacking and
    // parsing keep their own type.
    compressed = openExport({.seed = SecretBytes::copyOf(seed.view()), .sealed = container});
  } catch (...) {
    throw AccountExportException(t(QStringLiteral("这份数据不属于当前身份，无法导入")));
  }
  std::string text;
  Json document;
  std::exception_ptr failure;
  try {
    text = gzipDecompress(compressed, kMaxExportDocumentBytes);
    document = Json::parse(text);
  } catch (...) {
    failure = std::current_exception();
  }
  // From here on only the document holds the content, so each refusal below wipes it before
  // throwing.
  wipeBytes(compressed);
  wipeString(text);
  if (failure) std::rethrow_exception(failure);
  if (!document.is_object()) {
    wipeExportDocument(document);
    throw models::JsonError(models::JsonError::Kind::type, "the export is not a JSON object");
  }
  const auto version = document.find("v");
  // Only an integer passes: 1 is accepted, while 1.0, "1" and 2 are refused.
  if (version == document.end() || !version->is_number_integer() ||
      version->get<std::int64_t>() != kVersion) {
    wipeExportDocument(document);
    throw AccountExportException(t(QStringLiteral("导出数据版本不支持，请升级 App")));
  }
  return document;
}

// A missing or mistyped list counts as nothing. One account with two groups and three friends, one
// of them a demo, gives accounts 1, friends 2 and groups 2.
AccountExportCounts accountExportCounts(const Json& document) {
  AccountExportCounts counts;
  const auto accounts = document.find("accounts");
  if (accounts == document.end() || !accounts->is_array()) return counts;
  for (const Json& entry : *accounts) {
    if (!entry.is_object()) continue;
    ++counts.accounts;
    counts.blocked += sizeOf(entry, "blocked");
    counts.groups += sizeOf(entry, "groups");
    const auto friends = entry.find("friends");
    if (friends == entry.end() || !friends->is_array()) continue;
    for (const Json& contact : *friends) {
      // contains comes first, as operator[] on a const object needs the key to exist. Only a
      // boolean true marks a demo.
      const bool demo = contact.is_object() && contact.contains("demo") && contact["demo"] == true;
      if (!demo) ++counts.friends;
    }
  }
  return counts;
}

void wipeExportDocument(Json& document) {
  if (document.is_string()) {
    wipeString(document.get_ref<std::string&>());
  } else if (document.is_structured()) {
    // Children go first: the assignment at the end frees their strings, which could then no longer
    // be overwritten.
    for (Json& value : document) wipeExportDocument(value);
  }
  document = Json();
}

}  // namespace velaro::app

/*
 * Turns group queue operations into relay requests: each builds an ordered JSON body, sends it and
 * has checkRelayReply pass the reply before its body is read. Creating a group sends only a hash
 * of its token, while posts, commits and deletion present the token itself through sendGroup.
 * Posts and commits end with the sequence number that the relay gave in its answer.
 */
#include <QCryptographicHash>

#include "models/base64url.h"
#include "models/enum_texts.h"
#include "relay_client/path_ids.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_exception.h"

namespace velaro::app {
namespace {

std::string base64Url(const QByteArray& bytes) { return models::toBase64Url(bytes).toStdString(); }

// The digest is taken over the raw token bytes, not over the base64url text that the token header
// carries; its 32 bytes are then encoded.
std::string groupTokenHash(const QByteArray& token) {
  return base64Url(QCryptographicHash::hash(token, QCryptographicHash::Sha256));
}

QString groupPath(const QString& gid) { return QStringLiteral("/v1/group/") + pathId(gid); }

// "seq" (and for commits "epoch") must be integers; only "seq" is used.
qint64 seqOf(const RelayReply& reply, bool withEpoch) {
  // Text that is not JSON, or lacks a field, throws a nlohmann exception rather than a
  // RelayException: the status was a success, only the answer is unusable.
  const auto answer = nlohmann::json::parse(reply.body.toStdString());
  if (withEpoch) (void)answer.at("epoch").get<qint64>();
  const auto& seq = answer.at("seq");
  // get would cut a float such as 7.5 to 7 without an error, so the type is tested first.
  if (!seq.is_number_integer()) throw nlohmann::json::type_error::create(302, "seq is not an integer", &seq);
  return seq.get<qint64>();
}

}  // namespace

nlohmann::ordered_json GroupRef::json() const {
  return {{"url", url.toStdString()}, {"ct_sha256", base64Url(ctSha256)}};
}

QString groupMsgKindName(GroupMsgKind kind) {
  return kind == GroupMsgKind::app ? QStringLiteral("app") : QStringLiteral("proposal");
}

QCoro::Task<void> RelayClient::createGroup(const QString& gid, const QByteArray& groupToken) {
  const nlohmann::ordered_json body = {{"gid", gid.toStdString()}, {"token_hash", groupTokenHash(groupToken)}};
  // Goes through send, not sendGroup, which would put the token itself in a header.
  checkRelayReply(co_await send("POST", QStringLiteral("/v1/group"), QByteArray::fromStdString(body.dump())));
}

QCoro::Task<qint64> RelayClient::postGroupMsg(const QString& gid, const QByteArray& groupToken,
                                              const QByteArray& data, qint64 epoch, const QString& id,
                                              GroupMsgKind kind, std::optional<GroupRef> ref) {
  nlohmann::ordered_json body = {
      {"id", id.toStdString()}, {"epoch", epoch}, {"kind", groupMsgKindName(kind).toStdString()}};
  // With a ref the body names the stored blob, and the data argument is ignored.
  if (ref) {
    body["data_ref"] = ref->json();
  } else {
    body["data"] = base64Url(data);
  }
  const RelayReply reply = co_await sendGroup("POST", groupPath(gid) + QStringLiteral("/msg"), groupToken, body);
  checkRelayReply(reply);
  co_return seqOf(reply, false);
}

QCoro::Task<GroupCommitResult> RelayClient::postGroupCommit(const QString& gid, const QByteArray& groupToken,
                                                            const QByteArray& commit, qint64 epoch,
                                                            const QString& id, const QByteArray& nextToken,
                                                            std::optional<GroupRef> ref) {
  nlohmann::ordered_json body = {{"id", id.toStdString()}, {"epoch", epoch}};
  if (ref) {
    body["commit_ref"] = ref->json();
  } else {
    body["commit"] = base64Url(commit);
  }
  // The current token goes in the header; the next one is only announced here, by its hash.
  body["next_token_hash"] = groupTokenHash(nextToken);
  const RelayReply reply =
      co_await sendGroup("POST", groupPath(gid) + QStringLiteral("/commit"), groupToken, body);
  try {
    // A refusal becomes a result only when its error body gave an epoch, whatever the status: a
    // current_epoch of 8 returns GroupCommitConflict{8}. Without one the RelayException goes on to
    // the caller.
    checkRelayReply(reply);
  } catch (const RelayException& refusal) {
    if (!refusal.currentEpoch()) throw;
    co_return GroupCommitConflict{*refusal.currentEpoch()};
  }
  co_return GroupCommitOk{seqOf(reply, true)};
}

QCoro::Task<void> RelayClient::deleteGroup(const QString& gid, const QByteArray& groupToken,
                                           models::GroupDeleteReason reason) {
  const nlohmann::ordered_json body = {{"reason", std::string(models::enumText(reason))}};
  checkRelayReply(co_await sendGroup("DELETE", groupPath(gid), groupToken, body));
}

}  // namespace velaro::app

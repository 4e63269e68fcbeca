/*
 * Builds and sends what a user writes into a group: texts, links, cards, locations, files and
 * PIN-sealed texts. A send prepares two functions, one that encodes the inner message and one that
 * makes the local copy, both given the same id so the two can be matched. Texts and sealed texts
 * go through sendKeptToGroup, which makes the id itself and keeps the message before posting.
 * Files go through sendToGroupOrThrow, where the engine supplies the id. Both paths ask groupAlive
 * after the wait, because the group may have gone in the meantime.
 */
#include <algorithm>

#include "bindings/messaging.h"
#include "models/sticker.h"
#include "services/messaging/group/group_messenger.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/link_lists.h"
#include "state/groups/group_state.h"

// Sending into a group: the group engine posts first; the local copy is
// added only with the id it returned, and only while the group is still held.
// Texts and PIN-sealed texts are kept on disk until the relay answered, as in
// 1:1 chats.
namespace velaro::app {
namespace {

QByteArray replyingTo(QByteArray inner, const QString& replyTo) {
  // Without a reply target the encoded message passes through unwrapped.
  if (replyTo.isEmpty()) return inner;
  return withReply({.inner = inner, .reply_to = replyTo});
}

// First mentions first, each once, members only.
QList<QString> memberMentions(const models::Group& group, const QList<QString>& mentioned) {
  QList<QString> kept;
  for (const QString& sid : mentioned) {
    // With b and c as members, the mentions b, x, b, c become b, c.
    if (!kept.contains(sid) && group.isMember(sid)) kept.append(sid);
  }
  return kept;
}

// Who an authorised link goes to, with each one's link token.
struct LinkRecipients {
  // Without auth the link is sent as a plain one. Entries of sids and tokens belong together by
  // position, so they must be appended in pairs and in the same order.
  std::optional<LinkAuthInfo> auth;
  QList<QString> sids;
  QList<QByteArray> tokens;
};

}  // namespace

// Holding shared pointers keeps account and group in memory after they were removed, so being able
// to use them proves nothing. This asks whether they are still listed.
bool GroupState::groupAlive(const models::SubAccount& account, const models::Group& group) const {
  if (group.dropped) return false;
  const models::MasterAccount& identity = account.master();
  // Walks from identity to sub-account to group and compares addresses, not ids, so an object
  // loaded anew under the same id does not pass for the old one.
  return std::ranges::any_of(state_.masters(),
                             [&](const MasterPtr& held) { return held.get() == &identity; }) &&
         std::ranges::any_of(identity.subs, [&](const AccountPtr& sub) { return sub.get() == &account; }) &&
         std::ranges::any_of(account.groups, [&](const GroupPtr& held) { return held.get() == &group; });
}

QCoro::Task<std::optional<models::Message>> GroupState::sendToGroupOrThrow(AccountPtr account, GroupPtr group,
                                                                           GroupEncoder encode,
                                                                           GroupCopy copy) {
  messaging::GroupInnerBuilder build = std::move(encode);
  QCoro::Task<QString> sending = state_.groupMessenger().send(account, group, std::move(build));
  const QString id = co_await std::move(sending);
  // The group was removed while the engine was posting. The message has gone out, but no copy is
  // added to a thread that is no longer held.
  if (!groupAlive(*account, *group)) co_return std::nullopt;
  const models::Message sent = copy(id);
  co_await state_.showSent(account, group, sent, std::nullopt);
  co_return sent;
}

QCoro::Task<std::optional<bool>> GroupState::sendKeptToGroup(AccountPtr account, GroupPtr group,
                                                             GroupEncoder encode, GroupCopy copy) {
  // Read once, so that the id, the encoded timestamp and the kept record all carry the same time.
  const std::int64_t sentMs = state_.clock_.nowMs();
  const QString id = app::uuidV7(sentMs);
  // Encoded before posting, so the bytes kept are complete and tied to this id whatever happens to
  // the post.
  UnsentText unsent{
      .id = id, .groupGid = group->gid, .copy = copy(id), .inner = encode(id, sentMs), .sentMs = sentMs};
  QCoro::Task<std::optional<bool>> posting = state_.keepAndPost(account, std::move(unsent));
  const std::optional<bool> posted = co_await std::move(posting);
  // No value means the relay refused the message, and no copy is shown. A value of false goes on:
  // the message is kept but not confirmed.
  if (!posted) co_return posted;
  if (!groupAlive(*account, *group)) {
    // With no thread left to show it in, the kept record is dropped here only if the relay already
    // took the message.
    if (*posted) co_await state_.dropUnsent(account, id);
    co_return posted;
  }
  // The outcome is passed along, so a message that is still unconfirmed appears in the thread too.
  QCoro::Task<void> showing = state_.showPosted(account, group, copy(id), std::nullopt, *posted);
  co_await std::move(showing);
  co_return posted;
}

QCoro::Task<void> GroupState::sendGroupText(AccountPtr account, GroupPtr group, QString text,
                                            GroupTextOptions options) {
  const QList<QString> mentions = memberMentions(*group, options.mentions);
  const QString own = account->sid();
  QList<QString> others;
  for (const GroupMember& member : group->members) {
    // The sender is left out, as link tokens are made for the other members.
    if (member.sid != own) others.append(member.sid);
  }
  LinkRecipients recipients;
  bool newAuthorisation = false;
  // Passing on an existing grant: members without a token in it are skipped. With A, B and C as
  // the others and tokens for A and D, only A is listed.
  if (options.link && !options.linkAuth && options.granted) {
    for (const QString& sid : others) {
      if (const auto token = options.granted->tokens.constFind(sid);
          token != options.granted->tokens.cend()) {
        recipients.sids.append(sid);
        recipients.tokens.append(*token);
      }
    }
    // Left unset when no member matched, which makes the encoder below fall back to a plain link.
    if (!recipients.sids.isEmpty()) recipients.auth = options.granted->auth;
  } else if (options.link && options.linkAuth && !others.isEmpty()) {
    const models::LinkAuthDraft& draft = *options.linkAuth;
    // The expiry is an absolute time in seconds: a life of one hour granted at 1000 ends at 4600.
    // The same value goes into the authorisation and into every token, so they expire together.
    const std::int64_t exp =
        state_.clock_.nowSeconds() + std::chrono::duration_cast<std::chrono::seconds>(draft.life).count();
    recipients.auth = LinkAuthInfo{.token = {}, .exp = exp, .callback = draft.cb, .ext = draft.ext};
    recipients.sids = others;
    for (const QString& sid : others) recipients.tokens.append(linkGenToken(draft.root, sid, exp));
    newAuthorisation = true;
    // With a callback set, the shares are reported before the message is sent, and sending waits
    // for that.
    if (!draft.cb.isEmpty()) {
      QCoro::Task<void> reporting =
          state_.reportShares(account, draft, state_.clock_.nowSeconds(), exp, text, others);
      co_await std::move(reporting);
    }
  }

  // Everything is captured by value, because the encoder is handed on as a function of its own and
  // must not depend on this frame.
  GroupEncoder encode = [own, text, options, mentions, recipients](const QString& id, std::int64_t tsMs) {
    QByteArray inner;
    // The first match decides the kind: card, location, authorised link, plain link, then text.
    // Mentions are encoded for plain text only.
    if (options.card) {
      inner = encodeCard({.header = {.id = id, .from = own, .fk_hash = {}, .gid = {}, .ts = tsMs},
                          .card = *options.card,
                          .content = text});
    } else if (options.location) {
      inner = encodeLocation({.header = {.id = id, .from = own, .fk_hash = {}, .gid = {}, .ts = tsMs},
                              .location = *options.location,
                              .content = text});
    } else if (options.link && recipients.auth) {
      inner = encodeGroupLink({.id = id,
                               .from = own,
                               .ts = tsMs,
                               .url = text,
                               .auth = *recipients.auth,
                               .sids = recipients.sids,
                               .tokens = recipients.tokens});
    } else if (options.link) {
      inner = encodeLink({.header = {.id = id, .from = own, .fk_hash = {}, .gid = {}, .ts = tsMs},
                          .url = text,
                          .auth = std::nullopt});
    } else {
      inner = encodeText({.header = {.id = id, .from = own, .fk_hash = {}, .gid = {}, .ts = tsMs},
                          .text = text,
                          .mentions = mentions});
    }
    // The reply is wrapped around whichever kind was chosen, so the branches need not deal with
    // it.
    return replyingTo(std::move(inner), options.replyTo);
  };
  GroupCopy copy = [this, text, options, mentions](const QString& id) {
    return models::Message(models::Message::Fields{.id = id,
                                                   .out = true,
                                                   .at = state_.timeNow(),
                                                   .text = text,
                                                   .mentions = mentions,
                                                   .reply = options.replyTo,
                                                   .location = options.location,
                                                   .link = options.link,
                                                   .card = options.card});
  };
  QCoro::Task<std::optional<bool>> sending =
      sendKeptToGroup(account, group, std::move(encode), std::move(copy));
  const std::optional<bool> posted = co_await std::move(sending);
  // Tests whether there is an outcome, not whether it is true: the root token is saved for an
  // unconfirmed message as well, and skipped only after a refusal.
  if (posted && newAuthorisation)
    state_.saveRootToken(*account, options.linkAuth->root, options.linkAuth->life);
}

QCoro::Task<void> GroupState::sendGroupFile(AccountPtr account, GroupPtr group, QByteArray bytes,
                                            QString mime, QString name, GroupFileOptions options) {
  UploadOptions upload{.durationMs = options.durationMs, .thumbnail = true};
  QCoro::Task<MediaInfo> uploading =
      state_.uploadBlob(account, std::move(bytes), std::move(mime), std::move(name), std::move(upload));
  // The upload comes first because the message carries the resulting MediaInfo. Without a result
  // nothing is sent.
  std::optional<MediaInfo> media = co_await recorded(std::move(uploading), state_);
  if (!media) co_return;
  // Converted before sending, so the encoded message and the local copy both carry the sticker
  // form.
  if (options.sticker) media = models::asSticker(std::move(*media));
  QCoro::Task<std::optional<QString>> sending =
      sendUploadedGroupFile(std::move(account), std::move(group), std::move(*media), options.replyTo);
  co_await recorded(std::move(sending), state_);
}

QCoro::Task<std::optional<QString>> GroupState::sendUploadedGroupFile(AccountPtr account, GroupPtr group,
                                                                      MediaInfo media, QString replyTo) {
  const QString own = account->sid();
  GroupEncoder encode = [own, media, replyTo](const QString& id, std::int64_t tsMs) {
    return replyingTo(
        encodeMedia({.header = {.id = id, .from = own, .fk_hash = {}, .ts = tsMs}, .media = media}), replyTo);
  };
  GroupCopy copy = [this, media, replyTo](const QString& id) {
    return models::Message(models::Message::Fields{
        .id = id, .out = true, .at = state_.timeNow(), .media = media, .reply = replyTo});
  };
  // This path keeps nothing on disk beforehand, and a failed post is thrown to the caller.
  QCoro::Task<std::optional<models::Message>> sending =
      sendToGroupOrThrow(std::move(account), std::move(group), std::move(encode), std::move(copy));
  const std::optional<models::Message> sent = co_await std::move(sending);
  if (!sent) co_return std::nullopt;
  co_return sent->id();
}

QCoro::Task<void> GroupState::sendGroupPinText(AccountPtr account, GroupPtr group, QString text, QString hint,
                                               QString pin, QString replyTo) {
  // Text and PIN move into the sealing arguments and are not used again below. The hint is copied,
  // as the local copy still needs it.
  const AppArgs<wire::api::SealPin> sealing{
      .text = std::move(text), .media = std::nullopt, .pin = std::move(pin), .hint = hint};
  QCoro::Task<QByteArray> sealingTask = sealPin(sealing);
  const std::optional<QByteArray> sealed = co_await recorded(std::move(sealingTask), state_);
  if (!sealed) co_return;
  const QString own = account->sid();
  // Sealed once and captured by both functions, so the thread holds the same bytes that were sent.
  GroupEncoder encode = [own, sealed = *sealed, replyTo](const QString& id, std::int64_t tsMs) {
    return replyingTo(
        encodeSealed({.header = {.id = id, .from = own, .fk_hash = {}, .ts = tsMs}, .sealed = sealed}),
        replyTo);
  };
  // The local copy gets no text, just the sealed bytes and the trimmed hint.
  GroupCopy copy = [this, sealed = *sealed, hint = hint.trimmed(), replyTo](const QString& id) {
    return models::Message(models::Message::Fields{
        .id = id, .out = true, .at = state_.timeNow(), .sealed = sealed, .pinHint = hint, .reply = replyTo});
  };
  QCoro::Task<std::optional<bool>> sending =
      sendKeptToGroup(account, group, std::move(encode), std::move(copy));
  co_await std::move(sending);
}

}  // namespace velaro::app

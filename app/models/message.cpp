#include "models/message.h"

namespace velaro::app::models {

namespace {

constexpr auto recallWindow = std::chrono::seconds(86'400);

// A new message that keeps the identity of the old one: id, direction, time.
Message::Fields sameMessage(const Message::Fields& old) {
  return {.id = old.id, .out = old.out, .at = old.at};
}

}  // namespace

bool isVoiceMedia(const MediaInfo& media) {
  return media.kind == u"audio" && (media.name.startsWith(u"voice_") || media.duration_ms > 0);
}

bool Message::canPin() const {
  return !f_.system && !f_.recalled && f_.burnTtl <= 0 && !f_.burned && !f_.sealed;
}

bool Message::canFavorite() const { return canPin() && (!f_.text.isEmpty() || f_.media); }

bool Message::canForward() const { return canFavorite() && !isVoice(); }

bool Message::isEditable() const {
  return !f_.system && !f_.recalled && !f_.media && !f_.location && !f_.card && !f_.sealed &&
         f_.burnTtl < 1 && !f_.burned && !f_.text.isEmpty();
}

bool Message::canRecall(Time now) const {
  return f_.out && !f_.system && !f_.recalled && !f_.burned && now - f_.at < recallWindow;
}

bool Message::canTranscribe() const {
  return isVoice() && !f_.system && !f_.recalled && !f_.burned && !f_.sealed;
}

bool Message::canTranslate() const {
  if (isVoice()) return canTranscribe() && !f_.stt.trimmed().isEmpty();
  return canTranslateText();
}

bool Message::canTranslateText() const {
  return !f_.text.trimmed().isEmpty() && !f_.media && !f_.location && !f_.card && !f_.call && !f_.link &&
         !f_.system && !f_.recalled && !f_.burned && !f_.sealed;
}

std::optional<Time> Message::burnAt() const {
  if (!f_.openedAt) return std::nullopt;
  Time at = *f_.openedAt + std::chrono::seconds(f_.burnTtl);
  if (f_.media && f_.media->kind == u"audio") at += std::chrono::milliseconds(f_.media->duration_ms);
  return at;
}

Message Message::toEdited(const EditMark& mark) const {
  Fields edited = sameMessage(f_);
  edited.text = mark.text;
  edited.editTs = mark.ts;
  edited.editOp = mark.op;
  edited.from = f_.from;
  edited.notice = f_.notice;
  edited.reply = f_.reply;
  return Message(std::move(edited));
}

Message Message::toRecalled() const {
  Fields recalled = sameMessage(f_);
  recalled.recalled = true;
  recalled.from = f_.from;
  recalled.notice = f_.notice;
  return Message(std::move(recalled));
}

Message Message::toBurned(BurnEnd end, bool receiptPending) const {
  Fields burned = sameMessage(f_);
  burned.burnTtl = f_.burnTtl;
  burned.burned = end;
  burned.receiptPending = receiptPending;
  burned.notice = f_.notice;
  return Message(std::move(burned));
}

Message Message::toOpened(Time openedAt) const {
  Fields opened = sameMessage(f_);
  opened.text = f_.text;
  opened.media = f_.media;
  opened.burnTtl = f_.burnTtl;
  opened.openedAt = openedAt;
  opened.sealed = f_.sealed;
  opened.pinHint = f_.pinHint;
  opened.pinFails = f_.pinFails;
  opened.notice = f_.notice;
  opened.reply = f_.reply;
  opened.location = f_.location;
  opened.link = f_.link;
  opened.card = f_.card;
  opened.linkAuth = f_.linkAuth;
  opened.stt = f_.stt;
  opened.tr = f_.tr;
  return Message(std::move(opened));
}

Message Message::withPinFails(std::int64_t pinFails) const {
  Fields failed = sameMessage(f_);
  failed.burnTtl = f_.burnTtl;
  failed.openedAt = f_.openedAt;
  failed.sealed = f_.sealed;
  failed.pinHint = f_.pinHint;
  failed.pinFails = pinFails;
  failed.from = f_.from;
  failed.notice = f_.notice;
  failed.reply = f_.reply;
  return Message(std::move(failed));
}

Message Message::withLinkAuth(LinkAuthInfo linkAuth) const {
  Fields renewed = sameMessage(f_);
  renewed.text = f_.text;
  renewed.burnTtl = f_.burnTtl;
  renewed.openedAt = f_.openedAt;
  renewed.from = f_.from;
  renewed.notice = f_.notice;
  renewed.reply = f_.reply;
  renewed.link = f_.link;
  renewed.linkAuth = std::move(linkAuth);
  return Message(std::move(renewed));
}

Message Message::withTranslation(QString translation) const {
  Fields translated = f_;
  translated.tr = std::move(translation);
  return Message(std::move(translated));
}

Message Message::withTranscript(QString transcript) const {
  Fields transcribed = f_;
  transcribed.stt = std::move(transcript);
  return Message(std::move(transcribed));
}

}  // namespace velaro::app::models

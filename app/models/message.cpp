/*
 * Answers what a message permits and builds the copies that replace it after a change. The
 * permission checks only read the fields and build on one another. Most changed copies go through
 * keeping, which drops what isn't listed, so a field added to Message::Fields must also be put in
 * the list of each change it should survive.
 */
#include "models/message.h"

namespace velaro::app::models {

namespace {

constexpr auto recallWindow = std::chrono::seconds(86'400);

using F = Message::Fields;

// A new message with the named fields of the old one and the defaults of
// every other field.
template <auto... kept>
F keeping(const F& old) {
  // Starting from defaults means a member missing from the list is lost without a compile error.
  F fields;
  ((fields.*kept = old.*kept), ...);
  return fields;
}

}  // namespace

// Either sign is enough for audio: a file named "note" with a duration of 1 ms counts as voice.
bool isVoiceMedia(const MediaInfo& media) {
  return media.kind == u"audio" && (media.name.startsWith(u"voice_") || media.duration_ms > 0);
}

bool Message::canPin() const {
  return !f_.system && !f_.recalled && f_.burnTtl <= 0 && !f_.burned && !f_.sealed;
}

// Builds on canPin, and canForward builds on this, so tightening canPin narrows all three.
bool Message::canFavorite() const { return canPin() && (!f_.text.isEmpty() || f_.media); }

bool Message::canForward() const { return canFavorite() && !isVoice(); }

bool Message::isEditable() const {
  return !f_.system && !f_.recalled && !f_.media && !f_.location && !f_.card && !f_.sealed &&
         f_.burnTtl < 1 && !f_.burned && !f_.text.isEmpty();
}

// The comparison is strict: at exactly 86,400 seconds old the message can no longer be recalled.
bool Message::canRecall(Time now) const {
  return f_.out && !f_.system && !f_.recalled && !f_.burned && now - f_.at < recallWindow;
}

bool Message::canTranscribe() const {
  return isVoice() && !f_.system && !f_.recalled && !f_.burned && !f_.sealed;
}

bool Message::canTranslate() const {
  // A voice message is judged by its transcript, as translatableText returns that; one of spaces
  // only doesn't count.
  if (isVoice()) return canTranscribe() && !f_.stt.trimmed().isEmpty();
  return canTranslateText();
}

bool Message::canTranslateText() const {
  return !f_.text.trimmed().isEmpty() && !f_.media && !f_.location && !f_.card && !f_.call && !f_.link &&
         !f_.system && !f_.recalled && !f_.burned && !f_.sealed;
}

std::optional<Time> Message::burnAt() const {
  if (!f_.openedAt) return std::nullopt;
  // With burnTtl 30 and audio of 5,000 ms, a message opened at T burns at T + 35 s; with burnTtl 0
  // and no audio it gives T itself.
  Time at = *f_.openedAt + std::chrono::seconds(f_.burnTtl);
  if (f_.media && f_.media->kind == u"audio") at += std::chrono::milliseconds(f_.media->duration_ms);
  return at;
}

Message Message::toEdited(const EditMark& mark) const {
  // The translation isn't kept, since it belongs to the old text. Marks aren't compared here;
  // newerEdit does that.
  F edited = keeping<&F::id, &F::out, &F::at, &F::from, &F::notice, &F::reply>(f_);
  edited.text = mark.text;
  edited.editTs = mark.ts;
  edited.editOp = mark.op;
  return Message(std::move(edited));
}

Message Message::toRecalled() const {
  F recalled = keeping<&F::id, &F::out, &F::at, &F::from, &F::notice>(f_);
  recalled.recalled = true;
  return Message(std::move(recalled));
}

Message Message::toBurned(BurnEnd end, bool receiptPending) const {
  // Text, media and the sealed payload are left out, so the burned copy no longer holds the
  // content.
  F burned = keeping<&F::id, &F::out, &F::at, &F::burnTtl, &F::notice>(f_);
  burned.burned = end;
  burned.receiptPending = receiptPending;
  return Message(std::move(burned));
}

Message Message::toOpened(Time openedAt) const {
  F opened = keeping<&F::id, &F::out, &F::at, &F::text, &F::media, &F::burnTtl, &F::sealed, &F::pinHint,
                     &F::pinFails, &F::notice, &F::reply, &F::location, &F::link, &F::card, &F::linkAuth,
                     &F::stt, &F::tr>(f_);
  opened.openedAt = openedAt;
  return Message(std::move(opened));
}

Message Message::withPinFails(std::int64_t pinFails) const {
  F failed = keeping<&F::id, &F::out, &F::at, &F::burnTtl, &F::openedAt, &F::sealed, &F::pinHint, &F::from,
                     &F::notice, &F::reply>(f_);
  failed.pinFails = pinFails;
  return Message(std::move(failed));
}

Message Message::withLinkAuth(LinkAuthInfo linkAuth) const {
  F renewed = keeping<&F::id, &F::out, &F::at, &F::text, &F::burnTtl, &F::openedAt, &F::from, &F::notice,
                      &F::reply, &F::link>(f_);
  renewed.linkAuth = std::move(linkAuth);
  return Message(std::move(renewed));
}

Message Message::withTranslation(QString translation) const {
  // Copies every field, unlike the changes built with keeping, so new fields survive here without
  // being listed.
  F translated = f_;
  translated.tr = std::move(translation);
  return Message(std::move(translated));
}

Message Message::withTranscript(QString transcript) const {
  F transcribed = f_;
  transcribed.stt = std::move(transcript);
  return Message(std::move(transcribed));
}

}  // namespace velaro::app::models

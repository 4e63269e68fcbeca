#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/enum_texts.h"
#include "models/marks.h"
#include "models/times.h"

namespace velaro::app::models {

// How a burn-after-reading message ended.
enum class BurnEnd { viewed, expired };

// How an attempt to open a PIN-sealed message ended; callers branch on the
// order of the values.
enum class PinResult { ok, wrong, deleted, gone };

enum class CallNoteStatus { talked, noAnswer, canceled, peerCanceled, missed, declined, busy, failed };

// The line a call leaves in the chat.
struct CallNote {
  bool out = false;
  bool video = false;
  CallNoteStatus status = CallNoteStatus::talked;
  std::int64_t ms = 0;  // talk time; 0 when the call never connected
};

// A voice message: audio named "voice_…" or with a duration.
bool isVoiceMedia(const MediaInfo& media);

// One chat message of any kind. A message is a value: nothing changes it in
// place; an edit, a recall, a burn and the other changes make a new message
// that replaces the old one in its thread. It has no delivery state; pins and
// reactions are held by the thread.
class Message {
 public:
  // Every field of a message, with the defaults of a new one.
  struct Fields {
    QString id;
    bool out = false;
    Time at{};
    QString text;
    std::optional<MediaInfo> media;
    bool system = false;
    bool recalled = false;
    std::int64_t burnTtl = 0;  // seconds; 0 is off
    std::optional<Time> openedAt;
    std::optional<BurnEnd> burned;
    bool receiptPending = false;
    std::optional<QByteArray> sealed;  // the PIN-sealed payload while still locked
    QString pinHint;
    std::int64_t pinFails = 0;
    std::int64_t editTs = 0;  // ms of the edit that made the current text; 0 when never edited
    QString editOp;
    QString from;  // sender SID in groups; empty in 1:1 chats
    QList<QString> mentions;
    QString notice;  // the broadcast notice the message belongs to
    QString reply;
    std::optional<LocationInfo> location;
    bool link = false;
    std::optional<CardInfo> card;
    std::optional<LinkAuthInfo> linkAuth;
    std::optional<CallNote> call;
    QString stt;  // transcript
    QString tr;   // translation
  };

  Message() = default;
  explicit Message(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  const QString& id() const { return f_.id; }
  bool out() const { return f_.out; }
  Time at() const { return f_.at; }
  const QString& text() const { return f_.text; }
  const std::optional<MediaInfo>& media() const { return f_.media; }
  bool system() const { return f_.system; }
  bool recalled() const { return f_.recalled; }
  std::int64_t burnTtl() const { return f_.burnTtl; }
  const std::optional<Time>& openedAt() const { return f_.openedAt; }
  const std::optional<BurnEnd>& burned() const { return f_.burned; }
  bool receiptPending() const { return f_.receiptPending; }
  const std::optional<QByteArray>& sealed() const { return f_.sealed; }
  const QString& pinHint() const { return f_.pinHint; }
  std::int64_t pinFails() const { return f_.pinFails; }
  std::int64_t editTs() const { return f_.editTs; }
  const QString& editOp() const { return f_.editOp; }
  const QString& from() const { return f_.from; }
  const QList<QString>& mentions() const { return f_.mentions; }
  const QString& notice() const { return f_.notice; }
  const QString& reply() const { return f_.reply; }
  const std::optional<LocationInfo>& location() const { return f_.location; }
  bool link() const { return f_.link; }
  const std::optional<CardInfo>& card() const { return f_.card; }
  const std::optional<LinkAuthInfo>& linkAuth() const { return f_.linkAuth; }
  const std::optional<CallNote>& call() const { return f_.call; }
  const QString& stt() const { return f_.stt; }
  const QString& tr() const { return f_.tr; }

  // What the message allows.
  bool isNotice() const { return !f_.notice.isEmpty(); }
  bool isVoice() const { return f_.media && isVoiceMedia(*f_.media); }
  bool canPin() const;
  bool canFavorite() const;
  bool canForward() const;
  bool isEditable() const;
  bool canEdit() const { return f_.out && isEditable(); }
  // Own messages can be recalled for a day after they were sent.
  bool canRecall(Time now) const;
  bool canTranscribe() const;
  bool canTranslate() const;
  // The transcript of a voice message, else the text.
  const QString& translatableText() const { return isVoice() ? f_.stt : f_.text; }

  // When an opened burn-after-reading message burns: its time after opening,
  // plus the length of an audio attachment. None until it is opened.
  std::optional<Time> burnAt() const;
  // Whether the edit mark comes after the edit that made the current text.
  bool newerEdit(const EditMark& mark) const { return markIsAfter(mark.ts, mark.op, f_.editTs, f_.editOp); }

  // The changed copies. Each keeps the fields it names and gives every other
  // field its default.
  Message toEdited(const EditMark& mark) const;
  Message toRecalled() const;
  Message toBurned(BurnEnd end, bool receiptPending = false) const;
  Message toOpened(Time openedAt) const;
  Message withPinFails(std::int64_t pinFails) const;
  Message withLinkAuth(LinkAuthInfo linkAuth) const;
  Message withTranslation(QString translation) const;
  Message withTranscript(QString transcript) const;

 private:
  bool canTranslateText() const;

  Fields f_;
};

template <>
struct EnumTexts<BurnEnd> {
  static constexpr std::array values{std::pair{BurnEnd::viewed, "viewed"},
                                     std::pair{BurnEnd::expired, "expired"}};
};

template <>
struct EnumTexts<CallNoteStatus> {
  static constexpr std::array values{std::pair{CallNoteStatus::talked, "talked"},
                                     std::pair{CallNoteStatus::noAnswer, "noAnswer"},
                                     std::pair{CallNoteStatus::canceled, "canceled"},
                                     std::pair{CallNoteStatus::peerCanceled, "peerCanceled"},
                                     std::pair{CallNoteStatus::missed, "missed"},
                                     std::pair{CallNoteStatus::declined, "declined"},
                                     std::pair{CallNoteStatus::busy, "busy"},
                                     std::pair{CallNoteStatus::failed, "failed"}};
};

}  // namespace velaro::app::models

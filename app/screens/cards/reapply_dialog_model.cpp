/*
 * Words where a re-application to a friend stands and holds the greeting being typed. The status
 * is worked out once, at construction, while setNote recounts the trimmed note at each change. The
 * error, the counter, validity and confirm all rest on that one count.
 */
#include "screens/cards/reapply_dialog_model.h"

#include <QTextBoundaryFinder>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "models/friends.h"
#include "screens/cards/request_times.h"

namespace velaro::app {

namespace {

int graphemes(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // The finder starts at 0, so each further boundary closes one cluster and -1 ends the loop; an
  // emoji joined from several code points counts once.
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

}  // namespace

QString reapplyStatus(const models::SubAccount& account, const models::Friend& contact, models::Time now) {
  const models::PendingRequest* pending = account.pending.find(contact.sid);
  // A pending request marked renew is treated like none, which leaves the wording to the friend's
  // reapplied flag.
  if (!pending || pending->renew)
    return contact.reapplied ? t(QStringLiteral("已申请，等待对方同意")) : t(QStringLiteral("已断联，可以重新申请"));
  // Tested before the days are counted: a lapsed request also has less than one day left and would
  // otherwise read as still open today.
  if (pending->expiredAt(models::unixSeconds(now))) return t(QStringLiteral("上次申请已过期，可以再次申请"));
  const qint64 days = requestDaysLeft(pending->sentAt, now);
  const QString left = days < 1 ? t(QStringLiteral("今天内"))
                                : t(QStringLiteral("{p0} 天内"), {{QStringLiteral("p0"), QString::number(days)}});
  return t(QStringLiteral("{p0}送出申请 · {p1}没回应会过期"),
           {{QStringLiteral("p0"), timeAgo(pending->sentAt, now)}, {QStringLiteral("p1"), left}});
}

ReapplyDialogModel::ReapplyDialogModel(const models::SubAccount& account, const models::Friend& contact,
                                       models::Time now, QObject* parent)
    : DialogModel(parent),
      title_(contact.displayName(t(QStringLiteral("未知用户")))),
      avatar_(avatarMap(chat::friendAvatar(contact))),
      status_(reapplyStatus(account, contact, now)) {
  // Set through the setter so that length_ counts the prefilled greeting; assigned directly, it
  // would show as 0 and could not be confirmed.
  setNote(contact.reapplyNote);
}

QString ReapplyDialogModel::noteLabel() { return t(QStringLiteral("打招呼")); }

QString ReapplyDialogModel::hint() {
  return t(QStringLiteral("让对方知道你是谁（{p0}–{p1} 字）"),
           {{QStringLiteral("p0"), QString::number(kMinLength)}, {QStringLiteral("p1"), QString::number(kMaxLength)}});
}

void ReapplyDialogModel::setNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  length_ = graphemes(note_.trimmed());
  emit noteChanged();
}

QString ReapplyDialogModel::error() const {
  // An empty note is not valid either but shows no error; lengths 1 to 4 do.
  if (length_ < 1 || length_ >= kMinLength) return {};
  return t(QStringLiteral("至少 {p0} 个字"), {{QStringLiteral("p0"), QString::number(kMinLength)}});
}

QString ReapplyDialogModel::counter() const {
  return QString::number(length_) + u'/' + QString::number(kMaxLength);
}

QString ReapplyDialogModel::limited(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (int count = 0; count < kMaxLength; ++count) {
    // A text that runs out of boundaries is kept whole; otherwise the cut falls on the hundredth
    // boundary, never inside a cluster.
    if (finder.toNextBoundary() < 0) return text;
  }
  return text.left(finder.position());
}

QString ReapplyDialogModel::cancelLabel() { return t(QStringLiteral("取消")); }

QString ReapplyDialogModel::confirmLabel() { return t(QStringLiteral("重新申请")); }

QString ReapplyDialogModel::closeLabel() { return t(QStringLiteral("关闭")); }

void ReapplyDialogModel::confirm() {
  if (valid()) finish(note_.trimmed());
}

}  // namespace velaro::app

#include "moc_reapply_dialog_model.cpp"

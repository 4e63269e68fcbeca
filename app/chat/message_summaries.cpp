/*
 * Turns a message into one line by testing its states in order and returning at the first match.
 * messagePreview tests the protected states before any content, so a recalled or sealed message
 * does not fall through to its caption or text; messageSummary looks at the content alone. Both
 * share the caption, note, card and location labels.
 */
#include "chat/message_summaries.h"

#include "invites/contact_card.h"
#include "l10n/localisation.h"
#include "models/note_file.h"

namespace velaro::app::chat {

namespace {

QString withCaption(const QString& label, const MediaInfo& media) {
  // A caption of nothing but spaces counts as none, so the label gets no trailing space.
  const QString caption = media.caption.trimmed();
  return caption.isEmpty() ? label : label + u' ' + caption;
}

QString bracketed(const QString& word) { return u'[' + word + u']'; }

QString mediaWord(const QString& kind) {
  if (kind == QLatin1String("image")) return t(QStringLiteral("图片"));
  if (kind == QLatin1String("video")) return t(QStringLiteral("视频"));
  if (kind == QLatin1String("audio")) return t(QStringLiteral("语音"));
  // Any kind not matched above is called a file.
  return t(QStringLiteral("文件"));
}

// A note by its title: its file name would read as a file's.
QString noteLabel(const MediaInfo& media) {
  const QString title = models::noteTitle(media.name).trimmed();
  const QString label = bracketed(t(QStringLiteral("笔记")));
  return title.isEmpty() ? label : label + u' ' + title;
}

}  // namespace

QString messagePreview(const models::Message& message) { return messagePreview(message, message.text()); }

QString messagePreview(const models::Message& message, const QString& shownText) {
  if (message.recalled()) return recalledNote(message);
  if (message.burned()) return burnedNote();
  // Tested after burned, so a destroyed message gets its own note even if its time limit is still
  // set.
  if (message.burnTtl() > 0) return t(QStringLiteral("[阅后即焚]"));
  if (message.sealed()) return t(QStringLiteral("[带 PIN 码的消息]"));
  if (message.location()) return locationLabel(*message.location());
  if (message.card()) return invites::cardSummary(*message.card());
  if (const auto& media = message.media()) {
    // A note titled "Plan" with the caption "draft" gives "[笔记] Plan draft"; an ordinary file
    // shows the word for a file and its caption, but not its name.
    return withCaption(models::isNote(*media) ? noteLabel(*media) : bracketed(mediaWord(media->kind)), *media);
  }
  // Only a message that matched no case above gets here, so shownText does not replace a label.
  return shownText;
}

QString messageSummary(const models::Message& message) {
  const auto& media = message.media();
  // Media is looked at first here but last in messagePreview, which matters only for a message
  // that carries media along with a card or location.
  if (!media) {
    if (message.card()) return invites::cardSummary(*message.card());
    if (message.location()) return locationLabel(*message.location());
    return message.text();
  }
  QString label;
  if (media->kind == QLatin1String("image")) {
    label = media->sticker ? t(QStringLiteral("[表情]")) : t(QStringLiteral("[图片]"));
  } else if (media->kind == QLatin1String("video")) {
    label = t(QStringLiteral("[视频]"));
  } else if (media->kind == QLatin1String("audio")) {
    label = t(QStringLiteral("[语音]"));
  } else {
    // A file named "a.pdf" becomes "[a.pdf]"; the name is not translated.
    label = models::isNote(*media) ? noteLabel(*media) : bracketed(media->name);
  }
  return withCaption(label, *media);
}

QString locationLabel(const LocationInfo& location) {
  const QString label = t(QStringLiteral("[位置]"));
  return location.name.isEmpty() ? label : label + u' ' + location.name;
}

QString burnedNote() { return t(QStringLiteral("阅后即焚消息已销毁")); }

QString recalledNote(const models::Message& message) {
  return message.out() ? t(QStringLiteral("你撤回了一条消息")) : t(QStringLiteral("对方撤回了一条消息"));
}

QString burnTtlLabel(std::int64_t seconds) {
  // 90 gives "90 秒", since it is not a whole number of minutes, and 120 gives "2 分钟".
  if (seconds % 60 != 0) return t(QStringLiteral("{p0} 秒"), {{"p0", QString::number(seconds)}});
  return t(QStringLiteral("{p0} 分钟"), {{"p0", QString::number(seconds / 60)}});
}

}  // namespace velaro::app::chat

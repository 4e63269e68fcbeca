#include "chat/chat_kit.h"

#include <QCoreApplication>
#include <QDir>

#include "chat/avatars.h"
#include "links/link_rules.h"
#include "chat/nudge_note.h"
#include "chat/site_icon.h"

namespace velaro::app::chat {

QColor ChatKit::sidAvatarColor(const QString& seed) { return chat::sidAvatarColor(seed); }

QString ChatKit::avatarLetter(const QString& label) { return chat::avatarLetter(label); }

QString ChatKit::presetAvatarFile(const QString& id) {
  if (!isPresetAvatar(id)) return {};
  return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/data")).filePath(avatarAsset(id));
}

QString ChatKit::siteLetter(const QString& address) { return chat::siteLetter(address); }
QColor ChatKit::siteLetterColor(const QString& address) { return chat::siteLetterColor(address); }
QColor ChatKit::linkColor(bool dark) { return chat::linkColor(dark); }

QString ChatKit::linkTitle(const QString& address, const QString& pageName) {
  return pageName.isEmpty() ? siteName(address) : pageName;
}

QString ChatKit::linkDisplay(const QString& address) { return app::linkDisplay(address); }

QVariantList ChatKit::nudgePieces(const QString& storedText, const QStringList& participants,
                                  const QString& viewerSid, const QVariant& names) {
  NameOf nameOf;
  if (names.isValid() && !names.isNull()) {
    const QVariantMap bySid = names.toMap();
    nameOf = [bySid](const QString& sid) { return bySid.value(sid).toString(); };
  }
  QVariantList pieces;
  for (const NudgePiece& piece : chat::nudgePieces(storedText, participants, viewerSid, nameOf)) {
    pieces.append(QVariantMap{{QStringLiteral("text"), piece.text}, {QStringLiteral("sid"), piece.sid}});
  }
  return pieces;
}

double ChatKit::nudgeShakeAngle(double progress) { return chat::nudgeShakeAngle(progress); }

}  // namespace velaro::app::chat

#include "moc_chat_kit.cpp"

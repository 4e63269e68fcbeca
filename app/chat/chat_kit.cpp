/*
 * Offers the rules of the chat elements to QML, mainly by handing calls on to free functions. The
 * preset file, link title and nudge calls add work of their own: finding the folder on disk,
 * choosing a fallback, and turning values from and into QML types. The methods are static and the
 * only state kept between calls is the data folder.
 */
#include "chat/chat_kit.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

#include "chat/avatars.h"
#include "chat/nudge_note.h"
#include "chat/site_icon.h"
#include "links/link_rules.h"

namespace velaro::app::chat {
namespace {

// The host's data folder: the folder of the module's library, so a test
// that loads the module from the build finds the same pictures.
QString dataFolder() {
  // Used only for its address: as a static it lies inside this library, which lets dladdr name the
  // library's file. A local on the stack would not do.
  static const char anchor = 0;
  Dl_info library{};
  if (dladdr(&anchor, &library) == 0 || library.dli_fname == nullptr) return {};
  return QFileInfo(QString::fromLocal8Bit(library.dli_fname)).absolutePath();
}

}  // namespace

// The chat:: prefix is needed here and below, since the bare name would find this member and call
// itself without end.
QColor ChatKit::sidAvatarColor(const QString& seed) { return chat::sidAvatarColor(seed); }

QString ChatKit::avatarLetter(const QString& label) { return chat::avatarLetter(label); }

QString ChatKit::presetAvatarFile(const QString& id) {
  if (!isPresetAvatar(id)) return {};
  // Looked up at the first known id and kept for the life of the process.
  static const QString folder = dataFolder();
  return QDir(folder).filePath(avatarAsset(id));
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
  // Left unset when QML passes null or undefined, which differs from an empty map: with a map, a
  // missing SID gives an empty name.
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

/*
 * Builds the attachment panel's tiles as variant maps and carries out the tile that was tapped.
 * panelTiles walks a fixed order and keeps the tiles whose entry attachEntries offers;
 * runPanelTile then receives a tile's key, starts the camera or the gallery itself and leaves
 * other keys to runEntry. Opening, toggling and closing share panelOpen_ and emojiOpen_ and
 * announce a change through changed.
 */
#include <QRegularExpression>
#include <QVariantMap>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/composer/composer_model.h"

// The phone's attachment panel: the attach menu's actions as tiles, in the
// phone's order, with the gallery split from files and the burn time and
// pinned sending shown as switched on or off.
namespace velaro::app {
namespace {

QVariantMap tile(const char* key, const char* label, const char* icon, bool active = false, bool alarm = false) {
  // The text is translated before panelTileLabel splits it, so the line break follows the brackets
  // of the translation.
  const QString text = t(QString::fromUtf8(label));
  return {{QStringLiteral("key"), QString::fromLatin1(key)},
          {QStringLiteral("label"), text},
          {QStringLiteral("shown"), ComposerModel::panelTileLabel(text)},
          {QStringLiteral("icon"), QString::fromUtf8(icon)},
          {QStringLiteral("active"), active},
          {QStringLiteral("alarm"), alarm}};
}

}  // namespace

void ComposerModel::togglePanel() {
  // Asked for only on opening, while panelOpen_ still holds the old state; closing does not give
  // the focus back.
  if (!panelOpen_) emit blurRequested();
  panelOpen_ = !panelOpen_;
  emojiOpen_ = false;
  emit changed();
}

bool ComposerModel::closePanels() {
  // The result tells the caller whether anything was open; with nothing open, no signal goes out.
  if (!panelOpen_ && !emojiOpen_) return false;
  panelOpen_ = false;
  emojiOpen_ = false;
  emit changed();
  return true;
}

QVariantList ComposerModel::panelTiles() const {
  // The menu's entries say which actions this conversation has.
  QStringList offered;
  for (const QVariant& entry : attachEntries()) offered.append(entry.toMap().value(QStringLiteral("key")).toString());
  QVariantList tiles;
  // The camera depends on camera_ alone, not on the offered entries.
  if (camera_) tiles.append(tile("camera", "拍照", "📷"));
  // The tile's key differs from the entry's, so runPanelTile has to handle "gallery" before it
  // reaches runEntry.
  if (offered.contains(QLatin1String("media"))) tiles.append(tile("gallery", "相册", "🖼"));
  if (offered.contains(QLatin1String("pin"))) tiles.append(tile("pin", "PIN 码", "🔒"));
  if (offered.contains(QLatin1String("burn"))) tiles.append(tile("burn", "阅后即焚", "🔥", burnOn(), true));
  const std::pair<const char*, std::pair<const char*, const char*>> plain[] = {
      {"voice-changer", {"变声器", "🎭"}}, {"file", {"文件", "📄"}},       {"link", {"网址", "🔗"}},
      {"location", {"位置", "📍"}},        {"contacts", {"分享联系人", "👤"}}, {"favorite", {"收藏", "⭐"}}};
  for (const auto& [key, looks] : plain) {
    if (offered.contains(QLatin1String(key))) tiles.append(tile(key, looks.first, looks.second));
  }
  if (offered.contains(QLatin1String("pin-send"))) tiles.append(tile("pin-send", "置顶发送", "📌", pin()));
  return tiles;
}

void ComposerModel::runPanelTile(const QString& key) {
  panelOpen_ = false;
  emit changed();
  emit blurRequested();
  if (key == QLatin1String("camera")) {
    startDetached(takeWithCamera(), QStringLiteral("attach camera"));
    return;
  }
  if (key == QLatin1String("gallery")) {
    startDetached(pickFiles(imagesOnly() ? PickKind::images : PickKind::media), QStringLiteral("attach gallery"));
    return;
  }
  runEntry(key);
}

QString ComposerModel::panelTileLabel(const QString& label) {
  // The name is matched lazily and needs at least one character: "Burn (after reading)" becomes
  // "Burn" and "after reading" on two lines, while "(x)" stays as it is. Full-width and ASCII
  // brackets both count.
  static const QRegularExpression parenthesised(QStringLiteral("^(.+?)\\s*[（(](.+)[）)]$"));
  const QRegularExpressionMatch match = parenthesised.match(label);
  if (!match.hasMatch()) return label;
  return match.captured(1) + QLatin1Char('\n') + match.captured(2);
}

}  // namespace velaro::app

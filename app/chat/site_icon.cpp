#include "chat/site_icon.h"

#include <array>

#include "links/link_rules.h"
#include "models/graphemes.h"

namespace velaro::app::chat {

QString siteLetter(const QString& address) {
  const QString name = siteName(address);
  return name.isEmpty() ? QStringLiteral("?") : models::firstGraphemes(name, 1).toUpper();
}

QColor siteLetterColor(const QString& address) {
  static constexpr std::array<QRgb, 8> palette{0xFF3B82F6, 0xFF10B981, 0xFFF59E0B, 0xFFEF4444,
                                               0xFF8B5CF6, 0xFF06B6D4, 0xFFEC4899, 0xFF64748B};
  quint32 hash = 0;
  for (const QChar c : siteName(address)) hash = (hash * 31U + c.unicode()) & 0x7FFFFFFFU;
  return QColor::fromRgba(palette[hash % palette.size()]);
}

QColor linkColor(bool dark) { return QColor::fromRgba(dark ? 0xFF8AB4F8 : 0xFF1F5FD6); }

}  // namespace velaro::app::chat

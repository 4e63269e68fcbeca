#include "media/safe_file_name.h"

#include <QRegularExpression>

namespace velaro::app {
namespace {

constexpr qsizetype kLongName = 120;
constexpr qsizetype kKeptPrefix = 100;

bool isReplaced(QChar c) {
  static const QString reserved = QStringLiteral("\\/:*?\"<>|");
  return c.unicode() < 0x20 || c.unicode() == 0x7f || reserved.contains(c);
}

// CON, NUL, COM1 and the like name devices on Windows, with any extension;
// a file sent there under such a name would not open.
bool isDeviceName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(name).hasMatch();
}

// The first n UTF-16 units, without cutting a surrogate pair.
QString prefix(const QString& text, qsizetype n) {
  if (n < text.size() && text.at(n).isLowSurrogate()) --n;
  return text.left(n);
}

}  // namespace

QString fileExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot == name.size() - 1) return {};
  return name.mid(dot + 1).toLower();
}

QString safeFileName(const QString& name) {
  QString out = name;
  for (QChar& c : out) {
    if (isReplaced(c)) c = QLatin1Char('_');
  }
  out = out.trimmed();
  if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return QStringLiteral("file");
  if (isDeviceName(out)) out.prepend(QLatin1Char('_'));
  if (out.size() <= kLongName) return out;
  const QString extension = fileExtension(out);
  return prefix(out, kKeptPrefix) + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

}  // namespace velaro::app

/*
 * Spells Han characters by looking each one up in a generated table; the other functions build on
 * pinyinOf and take its empty result to mean "keep the character".
 */
#include "call_screens/pinyin.h"

#include <algorithm>

#include "call_screens/pinyin_data.h"

namespace velaro::app {

QString pinyinOf(QChar ch) {
  const std::span<const pinyin_data::Reading> table = pinyin_data::readings();
  const char16_t code = ch.unicode();
  // The binary search needs the table sorted by code. It yields the first entry not below the
  // code, hence the equality test after it.
  const auto found = std::ranges::lower_bound(table, code, {}, &pinyin_data::Reading::code);
  if (found == table.end() || found->code != code) return {};
  return QString::fromUtf8(pinyin_data::syllables()[found->syllable]);
}

QString shortPinyin(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const QString reading = pinyinOf(ch);
    out.append(reading.isEmpty() ? QString(ch) : reading.left(1));
  }
  return out;
}

QString fullPinyin(const QString& text) {
  QString out;
  bool afterReading = false;
  for (const QChar ch : text) {
    const QString reading = pinyinOf(ch);
    // A space goes on either side of a reading but not between plain characters: "ab张c" gives "ab
    // zhang c".
    if (!out.isEmpty() && (afterReading || !reading.isEmpty())) out.append(u' ');
    out.append(reading.isEmpty() ? QString(ch) : reading);
    afterReading = !reading.isEmpty();
  }
  return out;
}

QString nameLetter(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("#");
  const QChar first = trimmed.front();
  const bool asciiLetter = first.unicode() < 128 && first.isLetter();
  const QString spelled = asciiLetter ? QString(first) : shortPinyin(QString(first));
  const QString letter = spelled.left(1).toUpper();
  // Upper-casing can lengthen the text, as "ß" becomes "SS", so the size is tested too.
  if (letter.size() == 1 && letter.front() >= u'A' && letter.front() <= u'Z') return letter;
  return QStringLiteral("#");
}

}  // namespace velaro::app

#pragma once

#include <QString>

// Latin spellings of Chinese names, for sorting, sections and search.
namespace velaro::app {

// The toneless reading of a Han character ("zhang" for 张); empty for any
// other code unit.
QString pinyinOf(QChar ch);
// The first letter of each Han character's reading; other characters stay
// as they are ("zs" for 张三, "bob" for bob).
QString shortPinyin(const QString& text);
// Each Han character's reading, a space between a reading and what comes
// next; other characters stay as they are ("zhang san" for 张三).
QString fullPinyin(const QString& text);
// The section of a name: "A" to "Z" by its first letter or the reading of its
// first character, "#" for the rest and for an empty name.
QString nameLetter(const QString& name);

}  // namespace velaro::app

#pragma once

#include <QString>
#include <cstdint>

// Pins, reactions and edits arrive as marks: a value, the time of the inner
// message that carried it (milliseconds) and that message's id. Of two marks
// for the same thing the later time wins, then the greater id, so every
// device ends with the same mark whatever order they arrive in.
namespace velaro::app::models {

// Whether (ts, op) comes after (otherTs, otherOp); ids compare by UTF-16 code units.
inline bool markIsAfter(std::int64_t ts, const QString& op, std::int64_t otherTs, const QString& otherOp) {
  return ts > otherTs || (ts == otherTs && op > otherOp);
}

struct EditMark {
  QString text;  // the new text
  std::int64_t ts = 0;
  QString op;
  bool isAfter(const EditMark& other) const { return markIsAfter(ts, op, other.ts, other.op); }
};

struct PinMark {
  bool on = false;  // pinned, or unpinned
  std::int64_t ts = 0;
  QString op;
  QString by;  // SID of whoever pinned; empty when unknown
  bool isAfter(const PinMark& other) const { return markIsAfter(ts, op, other.ts, other.op); }
};

struct ReactionMark {
  bool on = false;  // set, or withdrawn
  std::int64_t ts = 0;
  QString op;
  bool isAfter(const ReactionMark& other) const { return markIsAfter(ts, op, other.ts, other.op); }
};

}  // namespace velaro::app::models

#pragma once

#include <QString>

#include "models/multi_send.h"

// How one multi-send is summed up: its content, its progress and the state
// of each recipient.
namespace velaro::app {

// The one-line content of the record.
QString multiSendSummary(const models::MultiSend& job);

// "共 3 人 · 已发送 2 · 失败 1"; the failed part only when some recipient failed.
QString multiSendProgress(const models::MultiSend& job);

// What a running record's bubble says under it instead of the progress.
QString multiSendSendingText();

// The status line of one recipient in the delivery details, with the glyph
// the phone draws before it.
struct RecipientStatus {
  enum class Tone { outline, primary, error };
  QString text;
  Tone tone = Tone::outline;
  QString icon;
  bool operator==(const RecipientStatus&) const = default;
};
RecipientStatus recipientStatus(const models::MultiSendTarget& target);

// The colour name QML looks up for a tone: "outline", "primary" or "error".
QString toneName(RecipientStatus::Tone tone);

}  // namespace velaro::app

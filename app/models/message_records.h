#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <exception>
#include <functional>
#include <utility>

#include "models/json_codec.h"
#include "models/message.h"

namespace velaro::app::models {

// The opened records of a thread's log, each the JSON of one message, kept
// as text side by side in one buffer: far smaller than the messages, and read
// into them only when the thread is first used.
class MessageRecords {
 public:
  MessageRecords() = default;
  // Records written over the buffer from its start, as the log's bytes that
  // the caller reads them from: at start-up the first touch of fresh memory
  // is dear, and the log's bytes were touched by its read. The caller appends
  // no record that would reach bytes it has still to read.
  explicit MessageRecords(QByteArray buffer) : text_(std::move(buffer)) {}
  void append(QByteArrayView record);
  // Gives back the room that the records did not take.
  void squeeze();
  qsizetype size() const { return ends_.size(); }
  bool isEmpty() const { return ends_.isEmpty(); }
  QByteArrayView at(qsizetype index) const;

 private:
  qsizetype used() const { return ends_.isEmpty() ? 0 : ends_.last(); }

  QByteArray text_;
  QList<qsizetype> ends_;
};

// Called with the fault of a record that does not read; the other records still do.
using RecordFault = std::function<void(std::exception_ptr)>;

// The message of one record; throws JsonError when it is not a message's JSON.
Message messageFromRecord(QByteArrayView record);

// Every record that reads, in order.
QList<Message> messagesFromRecords(const MessageRecords& records, const RecordFault& fault);

// Whether the lists and the sweeps need the message although it may not be
// the last: a notice, or one that burns or owes a burn receipt.
bool isKeyMessage(const Message& message);

// What a record is to its thread's key messages: the last one, the last one
// that is not a notice, and every key message (isKeyMessage) are kept.
enum class KeyRole { plain, key, notice };
KeyRole keyRoleOf(const Message& message);
// Only the records that may be key messages are read; one that does not
// read counts as plain.
KeyRole keyRoleOf(QByteArrayView record);
// The same for the record's text written from `json`: one without any of the
// keys a key message is read from is plain without a look at its text.
KeyRole keyRoleOf(const Json& json, QByteArrayView record);

}  // namespace velaro::app::models

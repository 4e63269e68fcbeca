#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <exception>
#include <functional>

#include "models/message.h"

namespace velaro::app::models {

// The opened records of a thread's log, each the JSON of one message, kept
// as text side by side in one buffer: far smaller than the messages, and read
// into them only when the thread is first used.
class MessageRecords {
 public:
  // Room for the records of a log of this size, so that the text is never
  // copied as it grows: at start-up the first touch of memory is dear.
  void reserveFor(qsizetype logBytes);
  void append(QByteArrayView record);
  // Gives back the room that the records did not take.
  void squeeze();
  qsizetype size() const { return ends_.size(); }
  bool isEmpty() const { return ends_.isEmpty(); }
  QByteArrayView at(qsizetype index) const;

 private:
  QByteArray text_;
  QList<qsizetype> ends_;
};

// Called with the fault of a record that does not read; the other records still do.
using RecordFault = std::function<void(std::exception_ptr)>;

// The message of one record; throws JsonError when it is not a message's JSON.
Message messageFromRecord(QByteArrayView record);

// Every record that reads, in order.
QList<Message> messagesFromRecords(const MessageRecords& records, const RecordFault& fault);

// The messages that a thread's lists and its burn sweep need, in order: the
// last one, the last one that is not a notice, and every notice, every one that
// burns and every one whose burn receipt is pending. Only the records that
// may be such are read.
QList<Message> keyMessagesFromRecords(const MessageRecords& records);

}  // namespace velaro::app::models

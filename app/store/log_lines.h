#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <exception>
#include <functional>

#include "bindings/secret_bytes.h"
#include "store/local_cipher.h"

// The lines of a message log: each the base64url text, with padding, of one
// sealed record, and a line feed. Nothing else is in a log.
namespace velaro::app {

// The label a conversation's log lines are sealed under.
QString logLabel(const QString& account, const QString& conversation);

// Appends the line of sealed bytes. The lines grow by doubling, as a batch
// collects many.
void appendEncodedLine(QByteArray& lines, const QByteArray& sealed);

// Braces at both ends, as the JSON of every record has; read whole only
// when its thread reads it.
bool looksLikeRecord(QByteArrayView plaintext);

// What opening the lines of some stretch of a log found.
struct OpenedLines {
  qsizetype complete = 0;  // pieces that a line feed ended
  qsizetype bad = 0;       // pieces that did not open or were refused
  std::exception_ptr lastError;
};

// Opens each line of the text: the pieces between line feeds (the last one
// may lack its line feed), white space trimmed, blank ones skipped. Each
// record that opens goes to `take` with the place of its piece in the text;
// `take` throws for a record it cannot use, which counts as bad.
OpenedLines openLines(QByteArrayView text, const CoreLocalCipher& cipher, const SecretBytes& key, const QString& label,
                      const std::function<void(qsizetype at, const QByteArray& record)>& take);

}  // namespace velaro::app

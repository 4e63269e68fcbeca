/*
 * Holds the text of an edit field and accepts or refuses each new version by its count of
 * graphemes, not of QChars.
 */
#include "mobile/settings/note_edit_model.h"

#include <QTextBoundaryFinder>

namespace velaro::app {

NoteEditModel::NoteEditModel(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), text_(options_.initialText) {}

int NoteEditModel::characterCount(const QString& text) {
  // The finder starts at 0 and returns -1 past the end, so an empty text counts 0.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QString NoteEditModel::counter() const {
  return QString::number(characterCount(text_)) + QLatin1Char('/') + QString::number(options_.maxLength);
}

bool NoteEditModel::edit(const QString& text) {
  if (text == text_) return true;
  // A text kept from before over the limit may still be shortened.
  const int count = characterCount(text);
  // With a limit of 20 and a kept text of 25, 24 characters are taken and another 25 refused.
  if (count > options_.maxLength && count >= characterCount(text_)) return false;
  text_ = text;
  emit textChanged();
  return true;
}

void NoteEditModel::save() {
  if (options_.save) options_.save(text_);
}

}  // namespace velaro::app

#include "moc_note_edit_model.cpp"

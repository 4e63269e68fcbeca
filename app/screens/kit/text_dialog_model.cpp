/*
 * Judges the typed text afresh on each read: length counts the raw text, while emptiness and the
 * submitted result use the trimmed one. A change of text emits textChanged, on which QML reads the
 * derived values again.
 */
#include "screens/kit/text_dialog_model.h"

#include "l10n/localisation.h"

namespace velaro::app {

// request_ is declared before text_, so it is already filled when initial is read from it.
TextDialogModel::TextDialogModel(TextDialogRequest request, QObject* parent)
    : DialogModel(parent), request_(std::move(request)), text_(request_.initial) {}

QString TextDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void TextDialogModel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}

// UCS-4 counts a surrogate pair once: "a🗑" gives 2, where size() would give 3.
qsizetype TextDialogModel::runes() const { return text_.toUcs4().size(); }

bool TextDialogModel::over() const { return request_.maxRunes && runes() > *request_.maxRunes; }

bool TextDialogModel::ready() const {
  if (over()) return false;
  const QString trimmed = text_.trimmed();
  if (trimmed.isEmpty() && !request_.allowEmpty) return false;
  // With initial "Ann", typing "Ann " trims back to "Ann" and does not count as a change.
  return !request_.mustChange || trimmed != request_.initial;
}

QString TextDialogModel::counterText() const {
  if (!request_.maxRunes) return {};
  return QStringLiteral("%1/%2").arg(runes()).arg(*request_.maxRunes);
}

QString TextDialogModel::errorText() const { return over() ? request_.tooLong : QString(); }

void TextDialogModel::submit() {
  if (ready()) finish(text_.trimmed());
}

bool TextDialogModel::handleEnter(bool shift, bool composing) {
  if (shift || composing) return false;
  submit();
  return true;
}

}  // namespace velaro::app

#include "moc_text_dialog_model.cpp"

#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace velaro::app {

// The one-line edit page: a title, the text being edited with its n/N
// counter of user-perceived characters (an emoji counts as one), a hint under
// the field, and the save action, which gets the text as typed.
class NoteEditModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString hint READ hint CONSTANT)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(QString counter READ counter NOTIFY textChanged)

 public:
  static constexpr int kDefaultMaxLength = 20;

  struct Options {
    QString title;
    QString initialText;
    int maxLength = kDefaultMaxLength;
    QString hint;
    std::function<void(const QString&)> save;
  };

  explicit NoteEditModel(Options options, QObject* parent = nullptr);

  QString title() const { return options_.title; }
  QString hint() const { return options_.hint; }
  QString text() const { return text_; }
  QString counter() const;

  // The user-perceived characters of a text.
  static int characterCount(const QString& text);

  // The field's new text: taken when it fits (or shortens a longer one),
  // else refused (false) and the text stays as it was.
  Q_INVOKABLE bool edit(const QString& text);
  // "保存" or the keyboard's done: hands the text over unchanged.
  Q_INVOKABLE void save();

 signals:
  void textChanged();

 private:
  Options options_;
  QString text_;
};

}  // namespace velaro::app

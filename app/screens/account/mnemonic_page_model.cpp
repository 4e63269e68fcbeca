/*
 * Loads an identity's recovery words as soon as the model is built and hands them out only after
 * the hold completes. read() fills words_ and sets loaded_, reveal() then creates the copy and
 * save actions, and the getters derive what QML shows from words_, loaded_ and revealed_. The
 * destructor zero-fills the words.
 */
#include "screens/account/mnemonic_page_model.h"

#include <cstring>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/account/identity_deletion.h"

namespace velaro::app {

namespace {
constexpr int kPhraseWords = 24;
}  // namespace

MnemonicPageModel::MnemonicPageModel(AccountPageServices services, Clipboard& clipboard,
                                     SaveFileDialog& saveDialog, MasterPtr identity, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      home_(&services.home),
      clipboard_(clipboard),
      saveDialog_(saveDialog),
      identity_(std::move(identity)),
      hold_(services.clock),
      read_(std::make_shared<Pending<>>(Pending<>::of(read()))),
      subscription_(services.state, [this] { emit changed(); }) {
  // read() is already under way here: a QCoro task runs eagerly up to its first suspension, so it
  // started in the initialiser list. The members it writes are declared before read_ and so were
  // ready.
  connect(&hold_, &HoldToReveal::completed, this, &MnemonicPageModel::reveal);
}

MnemonicPageModel::~MnemonicPageModel() {
  // The actions share the words' buffers: they go first, so the wipe below
  // reaches the only copies instead of detaching fresh ones.
  actions_.reset();
  wipeWords();
}

void MnemonicPageModel::wipeWords() {
  for (QString& word : words_) {
    // explicit_bzero is used since a plain memset just before a free may be optimised away. The
    // size is in bytes: a five-letter word clears 5 * 2 = 10.
    if (!word.isEmpty()) explicit_bzero(word.data(), static_cast<std::size_t>(word.size()) * sizeof(QChar));
  }
  words_.clear();
}

QCoro::Task<void> MnemonicPageModel::read() {
  QPointer<MnemonicPageModel> self(this);
  std::optional<QList<QString>> words;
  try {
    QCoro::Task<std::optional<QList<QString>>> reading = state_.readMnemonic(identity_);
    words = co_await std::move(reading);
  } catch (...) {
    // An unreadable store shows as an identity without kept words.
    words.reset();
  }
  // Words that arrive after the destructor ran never reach words_, so they are wiped here.
  if (!self) {
    if (words) {
      for (QString& word : *words) explicit_bzero(word.data(), static_cast<std::size_t>(word.size()) * sizeof(QChar));
    }
    co_return;
  }
  if (words) words_ = std::move(*words);
  loaded_ = true;
  emit changed();
}

QCoro::Task<void> MnemonicPageModel::reading() { co_await read_->settled(); }

void MnemonicPageModel::reveal() {
  // A hold completed before the read is done finds words_ empty and reveals nothing.
  if (revealed_ || words_.isEmpty()) return;
  revealed_ = true;
  actions_ = std::make_unique<MnemonicActions>(words_, identity_->note, ui_, clipboard_, saveDialog_);
  emit changed();
}

QString MnemonicPageModel::title() const {
  return identity_->note.isEmpty() ? t(QStringLiteral("未设置备注")) : identity_->note;
}

QString MnemonicPageModel::caption() const {
  return loaded_ && words_.isEmpty() ? t(QStringLiteral("这个身份是导入的，本机没有保存助记词"))
                                     : t(QStringLiteral("这个身份的 24 个助记词"));
}

QStringList MnemonicPageModel::gridWords() const {
  // Checked first, so an unfinished read isn't taken for an identity without words.
  if (!loaded_) return {};
  if (words_.isEmpty()) return QStringList(kPhraseWords, QString());
  return revealed_ ? words_ : QStringList();
}

void MnemonicPageModel::deleteIdentity() { startDetached(deleteTask(), QStringLiteral("delete the identity")); }

QCoro::Task<void> MnemonicPageModel::deleteTask() {
  QPointer<MnemonicPageModel> self(this);
  // Copied before the await because home_ dies with the model, while a finished deletion still has
  // to close the home.
  QPointer<HomeModel> home = home_;
  QCoro::Task<bool> deleting = velaro::app::deleteIdentity(ui_, state_, identity_, self.data());
  const bool deleted = co_await std::move(deleting);
  if (deleted && home) home->close();
}

}  // namespace velaro::app

#include "moc_mnemonic_page_model.cpp"

/*
 * Keeps the store's entries as Secret Service items through libsecret's synchronous calls. The
 * public methods pack their arguments into a job that calls_ runs on its worker thread, and the
 * job's value or exception comes back through the co_await. Inside a job, a CallError receives the
 * GError, owning pointers hold the attribute table and the value, and throwIfSet() turns a failure
 * into a SecretStoreException before the result is used. An entry is found by the schema and its
 * "key" attribute; the label plays no part in lookups.
 */
#include "secret_store/libsecret_secret_store.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace velaro::app {
namespace {

const SecretSchema* schema() {
  // The schema's name is matched in searches, so changing it would leave the stored entries
  // unfindable. The attribute list ends at the null name.
  static const SecretSchema kSchema = {
      "chat.sorvani.SecretStore",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

// Collects the GError of one libsecret call and throws it as the store's failure.
class CallError {
 public:
  // GLib expects the pointer to be null when a call starts, so use a fresh CallError for each
  // call.
  GError** out() { return &error_; }
  ~CallError() {
    if (error_) g_error_free(error_);
  }
  void throwIfSet(const char* doing) {
    if (!error_) return;
    // Copied first, because unwinding destroys this object and frees the GError with its message.
    // Both texts go into one arg() call, so a "%1" inside the message is not taken for a
    // placeholder.
    const QString message = QString::fromUtf8(error_->message);
    throw SecretStoreException(QStringLiteral("%1: %2").arg(QLatin1String(doing), message));
  }

 private:
  GError* error_ = nullptr;
};

// The table frees its keys and values with g_free, so whatever is inserted must be a heap copy
// such as g_strdup makes, not a literal.
AttributesPtr noAttributes() { return AttributesPtr(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)); }

AttributesPtr attributesOf(const QByteArray& key) {
  AttributesPtr attributes = noAttributes();
  g_hash_table_insert(attributes.get(), g_strdup("key"), g_strdup(key.constData()));
  return attributes;
}

// libsecret keeps the value in its own non-pageable memory; it is copied from
// there straight into SecretBytes.
SecretBytes bytesOf(SecretValue* value) {
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  return SecretBytes::copyOf(QByteArrayView(data, static_cast<qsizetype>(length)));
}

std::optional<SecretBytes> lookUp(const QByteArray& key) {
  CallError error;
  const AttributesPtr attributes = attributesOf(key);
  SecretValuePtr value(secret_password_lookupv_binary_sync(schema(), attributes.get(), nullptr, error.out()));
  // This must precede the null check: a failed lookup also returns null and would otherwise pass
  // for a missing entry.
  error.throwIfSet("reading a secret failed");
  if (!value) return std::nullopt;
  return bytesOf(value.get());
}

void store(const QByteArray& key, const SecretBytes& secret) {
  CallError error;
  const AttributesPtr attributes = attributesOf(key);
  // secret_value_new copies the bytes and is given their length, so no terminating null is needed.
  SecretValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                        static_cast<gssize>(secret.size()), "text/plain"));
  const QByteArray label = "Sorvani Chat: " + key;
  // An item with the same attributes in the collection is updated instead of duplicated, which is
  // how write() replaces a value.
  secret_password_storev_binary_sync(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                     value.get(), nullptr, error.out());
  error.throwIfSet("saving a secret failed");
}

void clear(const QByteArray& key) {
  CallError error;
  const AttributesPtr attributes = attributesOf(key);
  // The returned flag is ignored on purpose: it is false without an error when nothing matched,
  // and that is no failure here.
  secret_password_clearv_sync(schema(), attributes.get(), nullptr, error.out());
  error.throwIfSet("deleting a secret failed");
}

// SECRET_SEARCH_ALL is needed because the search otherwise stops at one match, and
// SECRET_SEARCH_UNLOCK asks for locked items to be unlocked. The search does not load the secrets,
// so the loop fetches them item by item.
std::map<QString, SecretBytes> everyEntry() {
  CallError error;
  // Without attributes the search finds every item of the schema.
  GList* found = secret_password_searchv_sync(
      schema(), noAttributes().get(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
      nullptr, error.out());
  // Takes over the list before the error check, so a throw there or in the loop still releases the
  // items.
  const std::unique_ptr<GList, void (*)(GList*)> items(found, [](GList* list) { g_list_free_full(list, g_object_unref); });
  error.throwIfSet("reading the secrets failed");
  std::map<QString, SecretBytes> entries;
  for (GList* item = items.get(); item != nullptr; item = item->next) {
    auto* retrievable = static_cast<SecretRetrievable*>(item->data);
    const AttributesPtr attributes(secret_retrievable_get_attributes(retrievable));
    const auto* key = static_cast<const char*>(g_hash_table_lookup(attributes.get(), "key"));
    if (key == nullptr) continue;
    CallError readError;
    SecretValuePtr value(secret_retrievable_retrieve_secret_sync(retrievable, nullptr, readError.out()));
    // One unreadable item fails the whole read, and the entries gathered so far are dropped.
    readError.throwIfSet("reading a secret failed");
    // If two items carry the same key, the later one in the list wins; an item that yields no
    // value is left out.
    if (value) entries.insert_or_assign(QString::fromUtf8(key), bytesOf(value.get()));
  }
  return entries;
}

}  // namespace

QCoro::Task<std::map<QString, SecretBytes>> LibsecretSecretStore::readAll() {
  auto job = [] { return everyEntry(); };
  co_return co_await calls_.run(std::move(job));
}

QCoro::Task<std::optional<SecretBytes>> LibsecretSecretStore::read(QString key) {
  auto job = [key = key.toUtf8()] { return lookUp(key); };
  co_return co_await calls_.run(std::move(job));
}

QCoro::Task<void> LibsecretSecretStore::write(QString key, SecretBytes value) {
  // The job owns the key and the value, so the worker thread needs nothing from this coroutine's
  // frame.
  auto job = [key = key.toUtf8(), value = std::move(value)] { store(key, value); };
  co_await calls_.run(std::move(job));
}

QCoro::Task<void> LibsecretSecretStore::remove(QString key) {
  auto job = [key = key.toUtf8()] { clear(key); };
  co_await calls_.run(std::move(job));
}

}  // namespace velaro::app

#include "l10n/translation_tables.h"

#include <QHash>

namespace velaro::app {
namespace {

struct MainRow {
  const char* key;
  const char* english;
  const char* traditional;
};

constexpr MainRow kMainRows[] = {
    {"确认", "Confirm", "確認"},
    {"取消", "Cancel", "取消"},
    {"关闭", "Close", "關閉"},
    {"保存", "Save", "儲存"},
    {"导入", "Import", "匯入"},
    {"添加", "Add", "新增"},
    {"翻译", "Translate", "翻譯"},
    {"复制译文", "Copy translation", "複製譯文"},
    {"发送失败：{p0}", "Send failed: {p0}", "傳送失敗：{p0}"},
    {"请先连接网络", "Please connect to the network first", "請先連接網路"},
    {"本机存储空间不足或无法写入：新消息会先留在中继上，腾出空间后就能收到",
     "This device's storage is full or cannot be written: new messages wait on the relay and arrive once there is "
     "space again",
     "本機儲存空間不足或無法寫入：新訊息會先留在中繼上，騰出空間後就能收到"},
    // Identities, friends, invites and contact copy.
    {"本机没有这个身份的种子，请重新导入助记词",
     "This device does not hold this identity's seed; import the recovery phrase again",
     "本機沒有這個身分的種子，請重新匯入助記詞"},
    {"名片", "Contact card", "名片"},
    {"{p0} 的名片", "{p0}'s contact card", "{p0} 的名片"},
    {"不能复制给自己", "You cannot copy contacts to yourself", "不能複製給自己"},
    {"二维码已过期", "The QR code has expired", "二維碼已過期"},
    {"复制联系人", "Copy contacts", "複製聯絡人"},
    {"我是 {p0} 的新账号", "I am the new account of {p0}", "我是 {p0} 的新帳號"},
    {"已向 {p0} 个联系人发出好友申请", "Sent friend requests to {p0} contacts", "已向 {p0} 個聯絡人發出好友申請"},
    {"已向 {p0} 个联系人发出好友申请，{p1} 个没发出去", "Sent friend requests to {p0} contacts; {p1} could not be sent",
     "已向 {p0} 個聯絡人發出好友申請，{p1} 個沒發出去"},
};

struct OtherRow {
  const char* code;
  const char* key;
  const char* text;
};

constexpr OtherRow kOtherRows[] = {
    {"ja", "翻译", "翻訳"},
    {"ja", "复制译文", "翻訳をコピー"},
    {"ja", "正在翻译…", "翻訳中…"},
    {"ja", "翻译暂不可用", "現在翻訳は利用できません"},
};

struct PatternRow {
  const char* code;
  std::initializer_list<const char*> texts;
};

const PatternRow kPatternRows[] = {
    {"ja",
     {"リカバリーワードが $1 個必要ですが、現在 $2 個です", "$1 番目の単語は有効なリカバリーワードではありません",
      "ユーザー名は空にできません"}},
    {"ko", {"복구 단어 $1개가 필요하지만 현재 $2개입니다"}},
    {"id",
     {"Perlu $1 kata pemulihan, baru ada $2", "Kata ke-$1 bukan kata pemulihan yang valid",
      "Nama pengguna tidak boleh kosong", "Nama pengguna maksimal $1 karakter",
      "Nama pengguna tidak boleh berisi baris baru atau karakter kontrol", "Panjang seed identitas salah"}},
};

}  // namespace

std::optional<MainTexts> mainTexts(const QString& key) {
  static const QHash<QString, MainTexts> table = [] {
    QHash<QString, MainTexts> rows;
    for (const MainRow& row : kMainRows) {
      rows.insert(QString::fromUtf8(row.key), {QString::fromUtf8(row.english), QString::fromUtf8(row.traditional)});
    }
    return rows;
  }();
  const auto found = table.constFind(key);
  if (found == table.constEnd()) return std::nullopt;
  return *found;
}

std::optional<QString> otherLanguageText(const QString& code, const QString& key) {
  static const QHash<QString, QHash<QString, QString>> tables = [] {
    QHash<QString, QHash<QString, QString>> rows;
    for (const OtherRow& row : kOtherRows) {
      rows[QString::fromLatin1(row.code)].insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text));
    }
    return rows;
  }();
  const auto table = tables.constFind(code);
  if (table == tables.constEnd()) return std::nullopt;
  const auto found = table->constFind(key);
  if (found == table->constEnd()) return std::nullopt;
  return *found;
}

QStringList otherLanguagePatternTexts(const QString& code) {
  static const QHash<QString, QStringList> tables = [] {
    QHash<QString, QStringList> rows;
    for (const PatternRow& row : kPatternRows) {
      QStringList& texts = rows[QString::fromLatin1(row.code)];
      for (const char* text : row.texts) texts.append(QString::fromUtf8(text));
    }
    return rows;
  }();
  return tables.value(code);
}

}  // namespace velaro::app

/*
 * Checks how texts are looked up, translated and filled in for the language in force. That
 * language is one setting shared by the whole process, so tests change it through a scoped guard
 * and count on Simplified Chinese everywhere else. The Chinese text is itself the key, optionally
 * followed by "||" and a context that is never shown.
 */
#include "l10n/localisation.h"

#include <gtest/gtest.h>

#include "l10n/core_patterns.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Puts a language in force for one test and restores Simplified Chinese.
class InLanguage {
 public:
  explicit InLanguage(Lang lang) { setCurrentLang(lang); }
  // Goes back to Simplified Chinese and not to the language before, so guards are not meant to be
  // nested.
  ~InLanguage() { setCurrentLang(Lang::hans); }
};

struct LookupCase {
  Lang lang;
  QString key;
  QString expected;
};

template <std::size_t N>
void expectLookups(const LookupCase (&cases)[N]) {
  for (const LookupCase& c : cases) {
    // The guard lives for one row, so every lookup starts from Simplified Chinese and a failed row
    // does not affect the next.
    InLanguage in(c.lang);
    EXPECT_EQ(t(c.key), c.expected) << langName(c.lang).toStdString() << " " << c.key.toStdString();
  }
}

TEST(Localisation, FollowsTheFallbackChainOfEachLanguage) {
  // The context separates equal keys: "取消||赞" is "Unlike" in English, not a general word for
  // cancel.
  const LookupCase cases[] = {
      {Lang::hans, "取消||赞", "取消"},
      {Lang::hans, "保存", "保存"},
      {Lang::hant, "保存", "儲存"},
      {Lang::hant, "还没有新消息||朋友圈", "還沒有新訊息"},
      // A key no table holds falls back to its text, without the context.
      {Lang::hant, "没有这一行||测试", "没有这一行"},
      {Lang::en, "没有这一行||测试", "没有这一行"},
      {Lang::en, "导入", "Import"},
      {Lang::en, "通知||设置", "Notifications"},
      {Lang::en, "取消||赞", "Unlike"},
      {Lang::ja, "翻译", "翻訳"},
      {Lang::ja, "正在翻译…", "翻訳中…"},
      {Lang::ja, "确认", "確認"},
      {Lang::de, "添加", "Hinzufügen"},
      {Lang::ko, "：||评论", ": "},
  };
  expectLookups(cases);
}

TEST(Localisation, TranslatesTheCoresRunTimeTextsByPattern) {
  // The numbers are part of the text at run time, so the lookup matches a pattern and carries 24
  // and 12 over into the translation. Number words such as "二十四" do not match and leave the text
  // as it was.
  const QString wordCount = "需要 24 个助记词，当前 12 个";
  const LookupCase cases[] = {
      {Lang::hans, wordCount, wordCount},
      {Lang::en, wordCount, "Need 24 recovery words, got 12"},
      {Lang::hant, wordCount, "需要 24 個助記詞，目前 12 個"},
      {Lang::ko, wordCount, "복구 단어 24개가 필요하지만 현재 12개입니다"},
      {Lang::ja, "第 7 个词不是有效的助记词", "7 番目の単語は有効なリカバリーワードではありません"},
      {Lang::id, "主种子长度不对", "Panjang seed identitas salah"},
      {Lang::ja, "用户名最多 32 个字符", "ユーザー名は最大 32 文字です"},
      {Lang::de, "用户名不能包含换行等控制字符", "Benutzernamen dürfen keine Zeilenumbrüche oder Steuerzeichen enthalten"},
      // Matching covers the whole text.
      {Lang::en, "用户名不能为空\n", "用户名不能为空\n"},
      {Lang::en, "错误：用户名不能为空", "错误：用户名不能为空"},
      {Lang::en, "需要 二十四 个助记词，当前 12 个", "需要 二十四 个助记词，当前 12 个"},
  };
  expectLookups(cases);
}

TEST(Localisation, CoreTextsOfAnotherLanguageAreNoneWithoutItsText) {
  EXPECT_EQ(_core("用户名不能为空", CoreTextMode::otherLanguage, "ja"), "ユーザー名は空にできません");
  EXPECT_EQ(_core("用户名不能为空", CoreTextMode::otherLanguage, "ko"), "사용자 이름을 입력하세요");
  // A code no table knows.
  EXPECT_EQ(_core("用户名不能为空", CoreTextMode::otherLanguage, "sv"), std::nullopt);
  // Where t would fall back to the key, this lookup gives none, so a caller can tell that there is
  // no translation.
  EXPECT_EQ(_core("没有这个文本", CoreTextMode::english), std::nullopt);
}

TEST(Localisation, FillsPlaceholdersInOnePass) {
  EXPECT_EQ(t("已选择 {p0} 项", {{"p0", "3"}}), "已选择 3 项");
  // A placeholder without a value stays visible as it was written.
  EXPECT_EQ(t("{p0} 和 {p1}", {{"p0", "甲"}}), "甲 和 {p1}");
  // Names are matched whole: {p1} does not take the start of {p10}, so the result is "aba".
  EXPECT_EQ(t("{p1}{p10}{p1}", {{"p1", "a"}, {"p10", "b"}}), "aba");
  // A value is inserted as it is, even when it looks like a placeholder.
  EXPECT_EQ(t("{p0} / {p1}", {{"p0", "{p1}"}, {"p1", "x"}}), "{p1} / x");
  EXPECT_EQ(t("{p0}", {{"p0", "{p0}"}}), "{p0}");
  // Double braces are no escape. The inner {p0} is filled and the outer pair stays.
  EXPECT_EQ(t("{{p0}}", {{"p0", "v"}}), "{v}");
  EXPECT_EQ(t("结尾 {p0", {{"p0", "v"}}), "结尾 {p0");
}

TEST(Localisation, IsolatesTheValuesInARightToLeftLanguage) {
  const Placeholders values{{"p0", "Bob"}, {"p1", "https://example.com/a"}};
  {
    InLanguage in(Lang::ar);
    // Each value stands between U+2068 and U+2069, which keep its direction from reordering the
    // Arabic text around it.
    EXPECT_EQ(t("{p0} 和 {p1}", values), QString::fromUtf8("\u2068Bob\u2069 和 \u2068https://example.com/a\u2069"));
  }
  InLanguage in(Lang::de);
  EXPECT_EQ(t("{p0} 和 {p1}", values), "Bob 和 https://example.com/a");
}

TEST(Localisation, CountsEachSwitchOfTheLanguageInForce) {
  // The counter runs on through the whole process, so the test compares with its starting value
  // and not with zero.
  const int before = currentLangChanged().value();
  setCurrentLang(Lang::hans);
  EXPECT_EQ(currentLangChanged().value(), before) << "the same language is no switch";
  {
    InLanguage in(Lang::ja);
    EXPECT_EQ(currentLangChanged().value(), before + 1);
  }
  // Leaving the block restored Simplified Chinese, which is the second switch.
  EXPECT_EQ(currentLangChanged().value(), before + 2);
}

TEST(Localisation, FillsPlaceholdersOfTheTranslatedText) {
  InLanguage in(Lang::hant);
  // The template is translated but the value is not: "网络错误" stays in simplified characters.
  EXPECT_EQ(t("发送失败：{p0}", {{"p0", "网络错误"}}), "傳送失敗：网络错误");
}

}  // namespace
}  // namespace velaro::app

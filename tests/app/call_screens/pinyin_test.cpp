/*
 * Checks how names turn into full readings, initials and a section letter. Two word lists kept as
 * compact text are parsed once each; the main test joins each surname with a given name and
 * derives the expected initials and letter from the expected reading, so the tables state only
 * readings. The other tests pin the edges: names that do not begin with a Chinese character or a
 * plain A to Z letter, text mixing both scripts, and characters that have no reading.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "call_screens/pinyin.h"

// The readings made from the Unihan database, over a few hundred common
// names: each common surname with one of the common given names.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

struct Spelled {
  QString text;
  QString reading;  // space between syllables
};

// Surnames and given names with one customary reading each.
QList<Spelled> spellings(const char* pairs) {
  QList<Spelled> out;
  // The tables are adjacent literals that the compiler joins, so each row but the last needs its
  // trailing space; without it the last pair of one row would run into the first of the next.
  for (const QString& pair : QString::fromUtf8(pairs).split(u' ', Qt::SkipEmptyParts)) {
    // Every pair must hold a colon, since parts[1] is read without a check.
    QStringList parts = pair.split(u':');
    // Spaces already separate the pairs, so a reading of several syllables is written with
    // underscores: 秀英:xiu_ying becomes "xiu ying".
    out.append({parts[0], parts[1].replace(u'_', u' ')});
  }
  return out;
}

const QList<Spelled>& surnames() {
  // Parsed on the first call and kept, so the loop below can call this on every pass and hold
  // references into the list.
  static const QList<Spelled> all = spellings(
      "王:wang 李:li 张:zhang 刘:liu 陈:chen 杨:yang 黄:huang 赵:zhao 吴:wu 周:zhou 徐:xu 孙:sun 马:ma 朱:zhu "
      "胡:hu 郭:guo 何:he 高:gao 林:lin 罗:luo 郑:zheng 梁:liang 谢:xie 宋:song 唐:tang 许:xu 韩:han 冯:feng "
      "邓:deng 曹:cao 彭:peng 肖:xiao 田:tian 董:dong 袁:yuan 潘:pan 蒋:jiang 蔡:cai 余:yu 杜:du 程:cheng "
      "苏:su 魏:wei 丁:ding 任:ren 沈:shen 姚:yao 卢:lu 姜:jiang 崔:cui 钟:zhong 谭:tan 陆:lu 汪:wang "
      "范:fan 金:jin 廖:liao 夏:xia 韦:wei 付:fu 方:fang 白:bai 邹:zou 孟:meng 熊:xiong 秦:qin 邱:qiu "
      "江:jiang 尹:yin 薛:xue 闫:yan 段:duan 雷:lei 侯:hou 龙:long 史:shi 陶:tao 黎:li 贺:he 顾:gu 毛:mao "
      "郝:hao 龚:gong 邵:shao 万:wan 钱:qian 严:yan 武:wu 戴:dai 莫:mo 孔:kong 向:xiang 常:chang 温:wen "
      "康:kang 施:shi 文:wen 牛:niu 樊:fan 葛:ge 邢:xing 安:an 齐:qi 易:yi 乔:qiao 伍:wu 庞:pang 颜:yan "
      "倪:ni 庄:zhuang 聂:nie 章:zhang 鲁:lu 岳:yue 詹:zhan 申:shen 欧:ou 耿:geng 关:guan 兰:lan 焦:jiao "
      "俞:yu 左:zuo 柳:liu 甘:gan 祝:zhu 包:bao 宁:ning 尚:shang 符:fu 舒:shu 阮:ruan 柯:ke 纪:ji 梅:mei "
      "童:tong 凌:ling 毕:bi 季:ji 裴:pei 霍:huo 涂:tu 成:cheng 苗:miao 谷:gu 曲:qu 翁:weng 冉:ran 骆:luo "
      "蓝:lan 路:lu 游:you 辛:xin 靳:jin 管:guan 柴:chai 蒙:meng 鲍:bao 喻:yu 祁:qi 蒲:pu 房:fang 滕:teng "
      "屈:qu 饶:rao 牟:mou 艾:ai 尤:you 阳:yang 时:shi 穆:mu 农:nong 司:si 卓:zhuo 古:gu 吉:ji 简:jian "
      "项:xiang 连:lian 芦:lu 麦:mai 褚:chu 娄:lou 窦:dou 戚:qi 岑:cen 景:jing 党:dang 宫:gong "
      "冷:leng 晏:yan 席:xi 卫:wei 米:mi 宗:zong 瞿:qu 桂:gui 全:quan 佟:tong 应:ying 臧:zang 闵:min "
      "苟:gou 邬:wu 边:bian 卞:bian 姬:ji 师:shi 栾:luan 隋:sui 商:shang 刁:diao 沙:sha 荣:rong 巫:wu "
      "寇:kou 桑:sang 郎:lang 甄:zhen 丛:cong 仲:zhong 虞:yu 敖:ao 巩:gong 明:ming 佘:she 池:chi 麻:ma "
      "苑:yuan 迟:chi 邝:kuang 官:guan 封:feng 谈:tan 匡:kuang 鞠:ju 惠:hui 荆:jing 冀:ji 郁:yu 胥:xu "
      "南:nan 班:ban 储:chu 原:yuan 栗:li 楚:chu 鄢:yan 劳:lao 奚:xi 皮:pi 粟:su 冼:xian 蔺:lin 楼:lou "
      "盘:pan 满:man 闻:wen 位:wei 厉:li 伊:yi 仝:tong 郜:gao 海:hai 花:hua 权:quan 帅:shuai "
      "屠:tu 豆:dou 练:lian 廉:lian 禹:yu 井:jing 祖:zu 漆:qi 巴:ba 丰:feng 支:zhi 卿:qing 国:guo 狄:di "
      "平:ping 计:ji 索:suo 宣:xuan 晋:jin 初:chu 门:men 云:yun 容:rong 敬:jing 来:lai 扈:hu 晁:chao "
      "芮:rui 普:pu 浦:pu 戈:ge 伏:fu 鹿:lu 邸:di 雍:yong 辜:gu 羊:yang 乌:wu 母:mu 裘:qiu 亓:qi 修:xiu "
      "邰:tai 赫:he 杭:hang 况:kuang 鲜:xian 印:yin 逯:lu 隆:long 茹:ru 诸:zhu 战:zhan 慕:mu 危:wei "
      "玉:yu 银:yin 亢:kang 嵇:ji 公:gong 哈:ha 湛:zhan 宾:bin 戎:rong 勾:gou 茅:mao 利:li 呼:hu 居:ju "
      "揭:jie 但:dan 冶:ye 斯:si 元:yuan 束:shu 檀:tan 衣:yi 信:xin 展:zhan 阴:yin 昝:zan 智:zhi 幸:xing "
      "奉:feng 植:zhi 衡:heng 富:fu 尧:yao 闭:bi 由:you 吕:lü");
  return all;
}

const QList<Spelled>& givenNames() {
  static const QList<Spelled> all = spellings(
      "伟:wei 芳:fang 娜:na 敏:min 静:jing 丽:li 强:qiang 磊:lei 军:jun 洋:yang 勇:yong 艳:yan 杰:jie "
      "娟:juan 涛:tao 明:ming 超:chao 秀英:xiu_ying 霞:xia 平:ping 刚:gang 桂英:gui_ying 建华:jian_hua "
      "玉兰:yu_lan 海燕:hai_yan 志强:zhi_qiang 晓明:xiao_ming 丹:dan 萍:ping 鑫:xin");
  return all;
}

QString initialsOf(const QString& reading) {
  QString initials;
  // Syllables must be separated by exactly one space: a double space would give an empty piece,
  // which has no front().
  for (const QString& syllable : reading.split(u' ')) initials.append(syllable.front());
  return initials;
}

TEST(Pinyin, CommonNamesGetTheirReadingsInitialsAndSection) {
  for (qsizetype i = 0; i < surnames().size(); ++i) {
    const Spelled& surname = surnames()[i];
    // There are 30 given names for several hundred surnames, so they are reused in turn. At i = 17
    // 高 meets 秀英, which expects "gao xiu ying", "gxy" and "G"; at i = 30 the given names start
    // again with 伟.
    const Spelled& given = givenNames()[i % givenNames().size()];
    const QString name = surname.text + given.text;
    const QString reading = surname.reading + u' ' + given.reading;
    EXPECT_EQ(fullPinyin(name), reading) << name.toStdString();
    EXPECT_EQ(shortPinyin(name), initialsOf(reading)) << name.toStdString();
    EXPECT_EQ(nameLetter(name), surname.reading.left(1).toUpper()) << name.toStdString();
  }
}

// The first character after leading blanks decides: " bob" gives B, but "😀 smile" gives # although
// Latin letters follow. Accented letters are not folded to their base letter, so é and Ö go under
// # as well.
TEST(Pinyin, SectionLettersOfOtherNames) {
  const struct {
    const char* name;
    const char* letter;
  } cases[] = {
      {"张三", "Z"}, {"Alice", "A"}, {"alice", "A"}, {"123", "#"}, {"", "#"}, {"   ", "#"}, {" bob", "B"},
      {"ébène", "#"}, {"😀 smile", "#"}, {"吕布", "L"}, {"_x", "#"}, {"Ölaf", "#"},
  };
  for (const auto& c : cases) EXPECT_EQ(nameLetter(QString::fromUtf8(c.name)), c.letter) << c.name;
}

TEST(Pinyin, MixedTextKeepsWhatIsNotChinese) {
  // Only the Chinese character is shortened; the Latin run stays whole and keeps its case.
  EXPECT_EQ(shortPinyin(QStringLiteral("李Lei")), "lLei");
  // A space parts a reading from the Latin text beside it, on either side, while text with no
  // Chinese in it comes back unchanged.
  EXPECT_EQ(fullPinyin(QStringLiteral("李Lei")), "li Lei");
  EXPECT_EQ(fullPinyin(QStringLiteral("Bob李")), "Bob li");
  EXPECT_EQ(fullPinyin(QStringLiteral("Bob Smith")), "Bob Smith");
  EXPECT_EQ(pinyinOf(QChar(u'a')), "");
  // Only characters of the Basic Multilingual Plane have readings; a
  // surrogate half has none.
  EXPECT_EQ(pinyinOf(QStringLiteral("𠀀").front()), "");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

"""scripts/l10n: the keys it finds in code, the rows it reads from a language
file and what its check says of them."""

import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[3] / "scripts" / "l10n"
loader = importlib.machinery.SourceFileLoader("l10n_script", str(SCRIPT))
spec = importlib.util.spec_from_loader(loader.name, loader)
l10n = importlib.util.module_from_spec(spec)
loader.exec_module(l10n)


def keys_of(source, qml=False):
    return [key for _, key in l10n.source_keys(source, qml)]


class Placeholders(unittest.TestCase):
    KEYS = {key: [] for key in ("{p0} 的名片", "名片", "{p0} 和 {p1}", "需要 $1 个助记词，当前 $2 个", "用户名不能为空")}

    def test_a_row_keeps_exactly_the_placeholders_of_its_key(self):
        cases = [
            ("{p0} 的名片", "{p0}'s contact card", None),
            ("{p0} 和 {p1}", "{p1} and {p0}", None),
            ("{p0} 的名片", "{p0} · {p0}", None),
            ("{p0} 的名片", "Contact card", "placeholders none where the key has {p0}"),
            ("名片", "{p0}'s card", "placeholders {p0} where the key has none"),
            ("{p0} 和 {p1}", "{p0} and {p0}", "placeholders {p0} where the key has {p0} {p1}"),
            ("{p0} 和 {p1}", "{p0} and {p2}", "placeholders {p0} {p2} where the key has {p0} {p1}"),
            ("{p0} 的名片", "{p 0}'s card", "placeholders none where the key has {p0}"),
            ("需要 $1 个助记词，当前 $2 个", "Need $1 words", "placeholders $1 where the key has $1 $2"),
            ("用户名不能为空", "Username $1 empty", "placeholders $1 where the key has none"),
            ("没有代码用它", "Unused", "no code uses the key '没有代码用它'"),
        ]
        for key, text, expected in cases:
            with self.subTest(key=key, text=text):
                problems = l10n.row_problems([(key, text, 7)], self.KEYS)
                self.assertEqual(problems, [(7, expected)] if expected else [])


class LanguageFile(unittest.TestCase):
    def test_rows_comments_and_escapes(self):
        rows = l10n.parse_table("# English\n\n取消\tCancel\n第一行\\n第二行\tLine\\none\\t\\\\\n", "en.tsv")
        self.assertEqual(rows, [("取消", "Cancel", 3), ("第一行\n第二行", "Line\none\t\\", 4)])

    def test_a_malformed_file_names_its_line(self):
        cases = [
            ("确认\tConfirm\n取消\tCancel\n", "en.tsv:2: the row is not sorted after the row of line 1"),
            ("取消\tCancel\n取消\tAbort\n", "en.tsv:2: the row repeats the key of the row of line 1"),
            ("取消 Cancel\n", "en.tsv:1: a row is a key, one tab and a text"),
            ("取消\tCancel\tAbort\n", "en.tsv:1: a row is a key, one tab and a text"),
            ("取消\t\n", "en.tsv:1: a row is a key, one tab and a text"),
            ("取消\tCan\\cel\n", 'en.tsv:1: unknown escape "\\c"'),
            ("取消\tCancel\\\n", 'en.tsv:1: unknown escape "\\"'),
        ]
        for content, expected in cases:
            with self.subTest(content=content):
                with self.assertRaises(l10n.TableError) as raised:
                    l10n.parse_table(content, "en.tsv")
                self.assertEqual(str(raised.exception), expected)

    def test_texts_become_cpp_literals(self):
        cases = [("取消", '"取消"'), ('说 "好"', '"说 \\"好\\""'), ("a\\b", '"a\\\\b"'), ("行\n行\t", '"行\\012行\\011"')]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(l10n.cpp_literal(text), expected)


class KeysInCode(unittest.TestCase):
    def test_cpp(self):
        source = """
            // t(QStringLiteral("注释里的")) is no call
            /* t("也不是") */
            QString a = t(QStringLiteral("取消||赞"));
            QString b = t(several ? QStringLiteral("全部重试") : QStringLiteral("重试"), {{QStringLiteral("p0"), x}});
            QString c = t(QStringLiteral("第一段"
                                         "第二段 {p0}"), {{"p0", v}});
            constexpr qint64 kLong = 1'000'000;
            const char* label = "照片和视频";
            char quote = '"';
            QString d = t(u"有 \\"引号\\" 的");
            QRegularExpression e(QStringLiteral("第 (\\\\d+) 个词"));
            QString f = parser.t("not the lookup"), g = t("ascii key");
        """
        self.assertEqual(keys_of(source), ["取消||赞", "全部重试", "重试", "第一段第二段 {p0}", "照片和视频",
                                           '有 "引号" 的', "ascii key"])

    def test_qml(self):
        source = """
            Text { text: L10n.t("创建身份") }  // L10n.t("注释")
            Text { text: L10n.t('还有 {p0} 格没填', {p0: 3}) }
            property var rows: [{text: "使用教程"}, {text: "it's"}]
        """
        self.assertEqual(keys_of(source, qml=True), ["创建身份", "还有 {p0} 格没填", "使用教程"])

    def test_the_tables_own_texts_are_no_keys(self):
        self.assertEqual(l10n.source_keys('{"hant", "zh-Hant", "繁體中文"}', False, own_texts=True), [])


if __name__ == "__main__":
    sys.exit(unittest.main())

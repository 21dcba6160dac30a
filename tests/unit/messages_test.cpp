// The messages in every language: each table complete, with the same placeholders as English;
// the Japanese ones the window's bytes; each language as it is written in UTF-8 and in code page
// 932; and the language that each locale and each Windows language picks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ErrorText.h"
#include "Messages.h"
#include "QuillMessages.h"
#include "SysUtils.h"
#include "Utf8.h"

using convert::ListSystem;
using lines::Language;
using lines::LineText;
using lines::Where;
using quill::RunText;

namespace {

// The code page 932 bytes of a UTF-8 text (this file's literals are UTF-8), through the mapping.
std::string Cp932(std::string_view utf8) {
  std::string out;
  codepage::TextFailure failure;
  EXPECT_TRUE(codepage::MakeUtf8Codec()->ToCp932(utf8, out, failure)) << utf8;
  return out;
}

const char* NameOf(Language language) {
  switch (language) {
    case Language::Japanese: return "Japanese";
    case Language::Chinese: return "Chinese";
    case Language::English: break;
  }
  return "English";
}

// Every text of every language: there, with the placeholders of the English one, each of them a
// value that is filled in; the English ones ASCII, so that every console writes them.
template <class Id, class TextOf>
void ExpectComplete(TextOf text_of, const std::set<std::string>& values) {
  for (int i = 0; i < static_cast<int>(Id::kCount); ++i) {
    const Id id = static_cast<Id>(i);
    const std::string_view english = text_of(Language::English, id);
    EXPECT_TRUE(vcl::IsAscii(english)) << english;
    for (const std::string& name : lines::Placeholders(english)) EXPECT_TRUE(values.count(name)) << english;
    for (const Language language : lines::kLanguages) {
      const std::string_view text = text_of(language, id);
      EXPECT_FALSE(text.empty()) << NameOf(language) << " " << i;
      EXPECT_EQ(lines::Placeholders(text), lines::Placeholders(english)) << NameOf(language) << ": " << text;
    }
  }
}

TEST(MessageTables, EveryLanguageHoldsEveryMessageWithTheSamePlaceholders) {
  ExpectComplete<LineText>([](Language l, LineText id) { return lines::TextOf(l, id); },
                           {"text", "code", "where", "number"});
  ExpectComplete<RunText>([](Language l, RunText id) { return quill::TextOf(l, id); }, {"message", "option", "name"});
}

TEST(MessageTables, PlaceholdersAreTheNamesBetweenBraces) {
  EXPECT_EQ(lines::Placeholders("'{text}' ({code}) {text} {where}"),
            (std::vector<std::string>{"code", "text", "where"}));
  EXPECT_EQ(lines::Fill("{a}-{b}-{c}", {{"a", "{b}"}, {"b", "2"}}), "{b}-2-{c}");  // values are not read again
}

// The Japanese messages as code page 932 writes them: the window's error box text, byte for byte.
struct WindowCase {
  const char* name;
  lines::Message message;
  std::string cp932;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class JapaneseMessages : public ::testing::TestWithParam<WindowCase> {};

TEST_P(JapaneseMessages, AreTheWindowsBytes) {
  const auto cp932 = codepage::MakeCp932Codec();
  EXPECT_EQ(lines::Render(GetParam().message, Language::Japanese, *cp932), GetParam().cp932);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JapaneseMessages,
    ::testing::Values(
        WindowCase{"not_an_integer", lines::NotAnInteger("0xG1"), vcl::ErrorBoxText(vcl::NotAnIntegerMessage("0xG1"))},
        WindowCase{"not_an_integer_broken_piece", lines::NotAnInteger("0x1\x82"),
                   vcl::ErrorBoxText(vcl::NotAnIntegerMessage("0x1\x82"))},
        WindowCase{"no_code_shown", lines::NoCode("\xFA\x40", 0x2170, Where::In(ListSystem::Fanuc)),
                   "'\xFA\x40" + Cp932("' (U+2170) はファナックコードにない文字です.")},
        WindowCase{"no_code", lines::NoCode({}, 0x1F600, Where::In(ListSystem::Jis)), Cp932("U+1F600 はJISコードにない文字です.")},
        WindowCase{"not_text", lines::NotText("\x82", Where::InCodePage(932)), Cp932("0x82 はコードページ932の文字ではありません.")},
        WindowCase{"not_utf8", lines::NotText("\xFF", Where::InCodePage(65001)), Cp932("0xFF はUTF-8の文字ではありません.")},
        WindowCase{"line_break", lines::LineBreak('\r'), Cp932("0x0D は1行に書けない文字です.")},
        WindowCase{"not_a_code", lines::NotACode("ZZ", ListSystem::ShiftJis), Cp932("'ZZ' はシフトJISコードではありません.")}),
    [](const auto& info) { return std::string(info.param.name); });

// Each language as UTF-8 and as code page 932 write it.
struct RenderCase {
  const char* name;
  lines::Message message;
  Language language;
  bool cp932;
  std::string want;
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class RenderedMessages : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderedMessages, AreWrittenInTheLanguageWhereTheEncodingHoldsIt) {
  const RenderCase& c = GetParam();
  const auto codec = c.cp932 ? codepage::MakeCp932Codec() : codepage::MakeUtf8Codec();
  EXPECT_EQ(lines::Render(c.message, c.language, *codec), c.want);
}

const auto kJis = Where::In(ListSystem::Jis);

INSTANTIATE_TEST_SUITE_P(
    Lines, RenderedMessages,
    ::testing::Values(
        RenderCase{"english", lines::NotAnInteger("0xG1"), Language::English, false, "'0xG1' is not an integer."},
        RenderCase{"english_code_page", lines::NotText("\x82", Where::InCodePage(932)), Language::English, true,
                   "0x82 is not a character of code page 932."},
        RenderCase{"english_shown_character", lines::NoCode("\x82\xA0", 0x3042, Where::In(ListSystem::Fanuc)),
                   Language::English, false, "'あ' (U+3042) is not in FANUC code."},
        RenderCase{"japanese_utf8", lines::NotAnInteger("0xG1"), Language::Japanese, false,
                   "'0xG1' は整数ではありません."},
        RenderCase{"chinese_utf8", lines::NoCode({}, 0x1F600, kJis), Language::Chinese, false,
                   "U+1F600 是 JIS 编码 中没有的字符。"},
        RenderCase{"chinese_utf8_broken_byte_escaped", lines::NotAnInteger("0x1\x82"), Language::Chinese, false,
                   "'0x1\\x82' 不是整数。"},
        // Code page 932 holds every character of this one, and lacks 编 and 码 of the other.
        RenderCase{"chinese_in_cp932", lines::NotAnInteger("0xG1"), Language::Chinese, true, Cp932("'0xG1' 不是整数。")},
        RenderCase{"chinese_lacking_cp932_in_english", lines::NoCode({}, 0x1F600, kJis), Language::Chinese, true,
                   "U+1F600 is not in JIS code."}),
    [](const auto& info) { return std::string(info.param.name); });

// The language of each locale, the first variable set and not empty deciding.
struct LocaleCase {
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  Language want;
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
}

class Locales : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(Locales, PickTheLanguage) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(quill::LanguageOfLocale(c.lc_all, c.lc_messages, c.lang), c.want)
      << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
}

constexpr Language kEn = Language::English, kJa = Language::Japanese, kZh = Language::Chinese;

INSTANTIATE_TEST_SUITE_P(
    Quill, Locales,
    ::testing::Values(LocaleCase{nullptr, nullptr, nullptr, kEn}, LocaleCase{"C", nullptr, nullptr, kEn},
                      LocaleCase{"POSIX", nullptr, "ja_JP.UTF-8", kEn}, LocaleCase{"ja_JP.UTF-8", nullptr, nullptr, kJa},
                      LocaleCase{"ja", nullptr, nullptr, kJa}, LocaleCase{"ja_JP@cjknarrow", nullptr, nullptr, kJa},
                      LocaleCase{"", "ja_JP.eucJP", "en_US.UTF-8", kJa}, LocaleCase{"", "", "ja_JP.UTF-8", kJa},
                      LocaleCase{"C", "ja_JP.UTF-8", nullptr, kEn}, LocaleCase{nullptr, "en_GB.UTF-8", "ja_JP", kEn},
                      LocaleCase{"java", nullptr, nullptr, kEn}, LocaleCase{"zh_CN.UTF-8", nullptr, nullptr, kZh},
                      LocaleCase{nullptr, nullptr, "zh_SG.GBK", kZh}, LocaleCase{"zh_Hans", nullptr, nullptr, kZh},
                      LocaleCase{"zh-Hans-CN", nullptr, nullptr, kZh}, LocaleCase{"zh_TW.UTF-8", nullptr, nullptr, kEn},
                      LocaleCase{"zh_HK.UTF-8", nullptr, nullptr, kEn}, LocaleCase{"zh", nullptr, nullptr, kEn},
                      LocaleCase{"en_US.UTF-8", nullptr, "zh_CN.UTF-8", kEn}));

// The language of each Windows user interface language (GetUserDefaultUILanguage).
TEST(WindowsLanguages, PickTheLanguage) {
  const struct {
    unsigned lang_id;
    Language want;
  } cases[] = {{0x0411, kJa}, {0x0011, kJa}, {0x0804, kZh}, {0x1004, kZh}, {0x0004, kZh}, {0x0404, kEn},
               {0x0C04, kEn}, {0x1404, kEn}, {0x7C04, kEn}, {0x0409, kEn}, {0x0412, kEn}};
  for (const auto& c : cases) EXPECT_EQ(quill::LanguageOfLangId(c.lang_id), c.want) << std::hex << c.lang_id;
}

// quill's own messages in the voice's language and encoding; names keep their bytes.
class RunMessages : public ::testing::Test {
 protected:
  ~RunMessages() override { quill::SetVoice({}); }
  const std::unique_ptr<codepage::TextCodec> cp932_ = codepage::MakeCp932Codec();
};

TEST_F(RunMessages, AreInTheVoicesLanguageOrInEnglishWhereTheEncodingLacksIt) {
  EXPECT_EQ(quill::UnknownCommandError("frob"), "quill: unknown command 'frob' (quill --help shows the usage)");
  quill::SetVoice({Language::Japanese, nullptr});
  EXPECT_EQ(quill::UnknownCommandError("frob"),
            "quill: 'frob' というコマンドはありません (quill --help で使い方を表示します)");
  quill::SetVoice({Language::Japanese, cp932_.get()});
  EXPECT_EQ(quill::InputIsOutputError("a\xE3\x81\x82"), "quill: a\xE3\x81\x82: " + Cp932("入力ファイルが出力ファイルそのものです\n"));
  quill::SetVoice({Language::Chinese, nullptr});
  EXPECT_EQ(quill::OutputError(), "quill: 无法写入输出\n");
  // 显 has no code page 932 form: the whole usage error in English.
  quill::SetVoice({Language::Chinese, cp932_.get()});
  EXPECT_EQ(quill::UnknownOptionError("-x"), "quill: unknown option '-x' (quill --help shows the usage)");
}

}  // namespace

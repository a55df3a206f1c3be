/*
 * Checks the Japanese text helpers. DetectCode classifies a string as ASCII, escape-based JIS,
 * Shift_JIS or EUC-JP, and ToShiftJis, ToEuc and ToJis convert detected text into each target
 * form. Detection keeps a process-wide fallback: text whose bytes fit both Shift_JIS and EUC-JP
 * takes the class of the last text that settled on one of them. ResetCodeFallback returns that
 * fallback to Shift_JIS, so converting the same ambiguous bytes can give different results
 * depending on earlier calls. The tests treat the non-ASCII literals as Shift_JIS text and check
 * exact output bytes, round trips among all three forms, every two-byte JIS code, and the widening
 * of half-width katakana when EUC-JP goes to JIS.
 */
#include "storage/japanese.h"

#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The detection fallback is process-wide; every test starts from Shift_JIS.
class Japanese : public ::testing::Test {
 protected:
  // The reset in both SetUp and TearDown keeps a failing test from leaving EUC-JP as the fallback
  // for the next one.
  void SetUp() override { ResetCodeFallback(); }
  void TearDown() override { ResetCodeFallback(); }
};

const std::string kEsc = "\x1B";
// ESC $ B opens the two-byte JIS X 0208 mode, and ESC ( B returns to single-byte ASCII.
const std::string kToKanji = "\x1B$B";
const std::string kToAscii = "\x1B(B";

// EUC-JP "あい" (A4 A2 A4 A4): two kana in a row settle a text as EUC-JP.
const std::string kEucAi = "\xA4\xA2\xA4\xA4";
// EUC-JP 亜 (B0 A1): as Shift_JIS it would be two half-width katakana.
const std::string kAmbiguous = "\xB0\xA1";

// The cases show that an escape cut off at the end of the text (ESC or ESC $) does not make the
// text JIS. A lone 8E or half-width kana byte at the end settles nothing, so that text stays
// ASCII.
TEST_F(Japanese, DetectsEachClass) {
  struct Case {
    const char* what;
    std::string text;
    int want;
  } cases[] = {
      {"empty", "", kCodeAscii},
      {"ASCII", "hello, world\r\n", kCodeAscii},
      {"JIS ESC $ B", "a" + kToKanji + "\x24\x22" + kToAscii, kCodeJis},
      {"JIS ESC $ @", kEsc + "$@\x24\x22", kCodeJis},
      {"ESC $ at the end", "a\x1B$", kCodeAscii},
      {"ESC at the end", "a\x1B", kCodeAscii},
      {"Shift_JIS kanji", "漢字", kCodeShiftJis},
      {"Shift_JIS hiragana", "あい", kCodeShiftJis},
      {"Shift_JIS lead 8E (字)", "字", kCodeShiftJis},
      {"8E then ASCII-range byte", "\x8E\x40", kCodeShiftJis},
      {"8E then E0", "\x8E\xE0", kCodeShiftJis},
      {"EUC second byte F0-FE", "\xBB\xFA", kCodeEuc},  // EUC 字
      {"EUC hiragana pairs", kEucAi, kCodeEuc},
      {"EUC katakana pairs", "\xA5\xA2\xA5\xA4", kCodeEuc},
      {"half-width kana then ASCII", "ｱa", kCodeShiftJis},
      {"E0-EF pair, then a Shift_JIS-only byte", "\xA1\xE0\x40\x81", kCodeShiftJis},
      {"E0-EF pair, then FD", "\xA1\xE0\x41\xFD", kCodeEuc},
      {"lone half-width kana at the end", "a\xB1", kCodeAscii},
      {"lone 8E at the end", "a\x8E", kCodeAscii},
  };
  for (const Case& c : cases) {
    // EUC cases settle the fallback to EUC-JP, so the fallback is reset before each case so that
    // no case depends on the one before.
    ResetCodeFallback();
    EXPECT_EQ(DetectCode(c.text), c.want) << c.what;
  }
}

// This traces the fallback through a sequence of texts. An ambiguous text reads as Shift_JIS at
// first and as EUC-JP after a settled EUC text. ASCII and JIS texts leave the fallback as it is,
// and a Shift_JIS-only text moves it back.
TEST_F(Japanese, AmbiguousTextTakesTheLastSettledCode) {
  struct Case {
    const char* what;
    std::string text;
  } ambiguous[] = {
      {"EUC kanji 亜", kAmbiguous},
      {"EUC half-width kana", "\x8E\xB1\x8E\xB2"},
      {"E0-EF pair scan stopped by a space", "\xA1\xE0 \xFD"},
  };
  for (const Case& c : ambiguous) {
    SCOPED_TRACE(c.what);
    ResetCodeFallback();
    EXPECT_EQ(DetectCode(c.text), kCodeShiftJis);
    EXPECT_EQ(DetectCode(kEucAi), kCodeEuc);
    EXPECT_EQ(DetectCode(c.text), kCodeEuc);
    EXPECT_EQ(DetectCode("ASCII leaves it alone"), kCodeAscii);
    EXPECT_EQ(DetectCode(kToKanji + "\x24\x22"), kCodeJis);
    EXPECT_EQ(DetectCode(c.text), kCodeEuc);
    EXPECT_EQ(DetectCode("漢字"), kCodeShiftJis);
    EXPECT_EQ(DetectCode(c.text), kCodeShiftJis);
    EXPECT_EQ(DetectCode("\xBB\xFA"), kCodeEuc);
    ResetCodeFallback();
    EXPECT_EQ(DetectCode(c.text), kCodeShiftJis);
  }
}

TEST_F(Japanese, ConversionsFollowTheFallback) {
  // Taken as Shift_JIS the text stays; taken as EUC-JP it becomes 亜.
  EXPECT_EQ(ToShiftJis(kAmbiguous), kAmbiguous);
  // The result is discarded; the call is made only to settle the fallback to EUC-JP, which changes
  // how the next ambiguous text is read.
  ToShiftJis(kEucAi);
  EXPECT_EQ(ToShiftJis(kAmbiguous), "亜");
  ResetCodeFallback();
  EXPECT_EQ(ToShiftJis(kAmbiguous), kAmbiguous);
}

// A "$B" with no ESC before it, a backslash and a tilde are plain ASCII here and pass through
// every conversion; an empty string stays empty.
TEST_F(Japanese, AsciiIsLeftUnchanged) {
  const std::string ascii = "plain text\r\nwith ~ and \\ and $B";
  EXPECT_EQ(ToShiftJis(ascii), ascii);
  EXPECT_EQ(ToEuc(ascii), ascii);
  EXPECT_EQ(ToJis(ascii), ascii);
  EXPECT_EQ(ToShiftJis(""), "");
  EXPECT_EQ(ToJis(""), "");
}

// The output opens one ESC $ B before each run of two-byte characters and closes it with ESC ( B,
// also at the very end of the text. Bytes that do not form a valid two-byte character are copied
// raw after the closing escape, and codes with no JIS form become the code 22 2E.
TEST_F(Japanese, ShiftJisToJisExactBytes) {
  EXPECT_EQ(ToJis("あいx"), "\x1B$B\x24\x22\x24\x24\x1B(Bx");
  struct Case {
    const char* what;
    std::string text, want;
  } cases[] = {
      {"closes at the end", "漢字", kToKanji + "\x34\x41\x3B\x7A" + kToAscii},
      {"one escape per run", "aアbア", "a" + kToKanji + "\x25\x22" + kToAscii + "b" + kToKanji +
                                          "\x25\x22" + kToAscii},
      {"second byte 5C", "表", kToKanji + "\x49\x3D" + kToAscii},
      {"second byte above 7F", "ガヴパボ", kToKanji + "\x25\x2C\x25\x74\x25\x51\x25\x5C" + kToAscii},
      {"highest row", "あ\xEA\xA4", kToKanji + "\x24\x22\x74\x26" + kToAscii},  // 熙
      {"half-width kana pass as 8-bit bytes", "あｱｲ", kToKanji + "\x24\x22" + kToAscii + "\xB1\xB2"},
      {"lead byte as the last byte", "あ\x82", kToKanji + "\x24\x22" + kToAscii + "\x82"},
      {"lead with a broken second byte", "あ\x82\x20" "a",
       kToKanji + "\x24\x22" + kToAscii + "\x82\x20" "a"},
      {"user-defined character becomes 〓", "あ\xF0\x40", kToKanji + "\x24\x22\x22\x2E" + kToAscii},
      {"IBM extension becomes 〓", "あ髙", kToKanji + "\x24\x22\x22\x2E" + kToAscii},
  };
  // The "what" label names the failing case, since the loop runs in one test.
  for (const Case& c : cases) EXPECT_EQ(ToJis(c.text), c.want) << c.what;
}

// Both ESC $ B and ESC $ @ open two-byte mode, and ESC ( B or ESC ( J returns to single bytes.
// After CR LF the bytes 24 22 are read as ASCII "$\"", so a line end also leaves two-byte mode. A
// truncated escape at the end is dropped, while an odd final byte and 8-bit bytes in single-byte
// mode are copied as they are.
TEST_F(Japanese, JisToShiftJisAndEuc) {
  struct Case {
    const char* what;
    std::string jis, sjis, euc;
  } cases[] = {
      {"ESC $ B ... ESC ( B", kToKanji + "\x24\x22\x24\x24" + kToAscii + "x", "あいx",
       kEucAi + "x"},
      {"ESC $ @ and ESC ( J", kEsc + "$@\x34\x41" + kEsc + "(Jy", "漢y", "\xB4\xC1y"},
      {"ESC K opens, any ESC closes", kToKanji + kToAscii + kEsc + "K\x24\x22" + kEsc + "Nz",
       "あz", "\xA4\xA2z"},
      {"line end closes two-byte mode", kToKanji + "\x24\x22\r\n\x24\x22", "あ\r\n$\"",
       "\xA4\xA2\r\n$\""},
      {"ESC at the end", kToKanji + "\x24\x22" + kEsc, "あ", "\xA4\xA2"},
      {"ESC ( at the end", kToKanji + "\x24\x22" + kEsc + "(", "あ", "\xA4\xA2"},
      {"odd byte at the end", kToKanji + "\x24\x22\x24", "あ$", "\xA4\xA2$"},
      {"8-bit bytes in ASCII mode", kToKanji + "\x24\x22" + kToAscii + "\xB1", "あ\xB1",
       "\xA4\xA2\xB1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToShiftJis(c.jis), c.sjis) << c.what;
    EXPECT_EQ(ToEuc(c.jis), c.euc) << c.what;
  }
}

// An EUC-JP half-width kana (8E xx) becomes the single Shift_JIS byte xx, and a lead byte with
// nothing after it is copied.
TEST_F(Japanese, EucToShiftJis) {
  struct Case {
    const char* what;
    std::string euc, sjis;
  } cases[] = {
      {"hiragana", kEucAi + "x", "あいx"},
      {"kanji", "\xB4\xC1\xBB\xFA", "漢字"},
      {"half-width kana become single bytes", kEucAi + "\x8E\xB1\x8E\xDE", "あいｱﾞ"},
      {"lone byte at the end", kEucAi + "\xB4", "あい\xB4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToShiftJis(c.euc), c.sjis) << c.what;
}

// A Shift_JIS half-width kana byte gets the 8E prefix. The replacement character is JIS 22 2E with
// the top bit set in both bytes, which gives A2 AE.
TEST_F(Japanese, ShiftJisToEuc) {
  struct Case {
    const char* what;
    std::string sjis, euc;
  } cases[] = {
      {"hiragana", "あいx", kEucAi + "x"},
      {"kanji", "漢字", "\xB4\xC1\xBB\xFA"},
      {"half-width kana get the single shift", "あｱ", "\xA4\xA2\x8E\xB1"},
      {"lead byte as the last byte", "あ\x82", "\xA4\xA2\x82"},
      {"user-defined character becomes 〓", "あ\xF0\x40", "\xA4\xA2\xA2\xAE"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToEuc(c.sjis), c.euc) << c.what;
}

TEST_F(Japanese, EucToJisWidensHalfWidthKatakana) {
  // Every JIS X 0201 katakana A1..DF, in order, against its full-width form.
  std::string euc = kEucAi;
  // Builds the EUC-JP input from kEucAi followed by 8E k and a space for each of the 63 codes from
  // A1 to DF.
  for (int k = 0xA1; k <= 0xDF; ++k) {
    euc += '\x8E';
    euc += static_cast<char>(k);
    euc += ' ';  // keeps voiced marks from merging
  }
  const std::string full =
      "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
      "マミムメモヤユヨラリルレロワン゛゜";
  // There are 63 full-width characters of two Shift_JIS bytes each; a mismatch here would make
  // every expected index below wrong.
  ASSERT_EQ(full.size(), 63u * 2);
  std::string want = kToKanji + "\x24\x22\x24\x24";
  // Each full-width character converted alone gives 8 bytes, a 3-byte opening escape, its 2-byte
  // code and a 3-byte closing escape, so substr(3, 2) is its code. The first one continues the run
  // opened by the two kana in front of it, so only later characters get their own opening escape.
  for (size_t i = 0; i < full.size(); i += 2) {
    std::string jis = ToJis(full.substr(i, 2));
    ASSERT_EQ(jis.size(), 8u);
    if (i > 0) want += kToKanji;
    want += jis.substr(3, 2) + kToAscii + " ";
  }
  EXPECT_EQ(ToJis(euc), want);
}

// A half-width kana followed by a voiced or semi-voiced mark becomes one full-width character only
// where that combined character exists. Otherwise the mark stays as a separate full-width mark,
// and a mark with no kana before it is also kept on its own.
TEST_F(Japanese, EucToJisMergesSoundMarks) {
  struct Case {
    const char* what;
    std::string half, full;
  } cases[] = {
      {"ka + voiced", "\x8E\xB6\x8E\xDE", "ガ"},
      {"so + voiced", "\x8E\xBF\x8E\xDE", "ゾ"},
      {"to + voiced", "\x8E\xC4\x8E\xDE", "ド"},
      {"ha + voiced", "\x8E\xCA\x8E\xDE", "バ"},
      {"ho + semi-voiced", "\x8E\xCE\x8E\xDF", "ポ"},
      {"u + voiced", "\x8E\xB3\x8E\xDE", "ヴ"},
      {"a + voiced cannot merge", "\x8E\xB1\x8E\xDE", "ア゛"},
      {"ka + semi-voiced cannot merge", "\x8E\xB6\x8E\xDF", "カ゜"},
      {"mark alone", "\x8E\xDE", "゛"},
      {"two marks", "\x8E\xCA\x8E\xDE\x8E\xDE", "バ゛"},
      {"half-width at the end", "\x8E\xCA", "ハ"},
  };
  for (const Case& c : cases) {
    // The expectation comes from converting the Shift_JIS full-width form, so only the merging is
    // under test and not the JIS encoding itself.
    std::string want = ToJis("あい" + c.full + "x");
    // The input on the next line starts with kEucAi, so it is read as EUC-JP whatever the line
    // above did to the fallback; this assert confirms that premise.
    ASSERT_EQ(DetectCode(kEucAi), kCodeEuc);
    EXPECT_EQ(ToJis(kEucAi + c.half + "x"), want) << c.what;
  }
}

// A line end closes two-byte mode before it is written. A lone lead byte or a lone 8E at the end
// is copied raw after the closing escape.
TEST_F(Japanese, EucToJisOtherBytes) {
  struct Case {
    const char* what;
    std::string euc, jis;
  } cases[] = {
      {"line ends close two-byte mode", kEucAi + "\r\n",
       kToKanji + "\x24\x22\x24\x24" + kToAscii + "\r\n"},
      {"lone lead at the end", kEucAi + "\xB4", kToKanji + "\x24\x22\x24\x24" + kToAscii + "\xB4"},
      {"8E at the end", kEucAi + "\x8E", kToKanji + "\x24\x22\x24\x24" + kToAscii + "\x8E"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToJis(c.euc), c.jis) << c.what;
}

TEST_F(Japanese, RoundTrips) {
  const std::string texts[] = {
      "ひらがな、カタカナ・漢字（表示）ABC abc 123 ~\\!\r\n改行後も続く。",
      "会議室予約 10:00〜12:00 第２会議室",
      "ヴァイオリン ー 〒 ① 熙 ―",
  };
  for (const std::string& t : texts) {
    // Each text starts from the Shift_JIS fallback, so a previous text cannot change how this one
    // is detected.
    ResetCodeFallback();
    std::string jis = ToJis(t);
    EXPECT_EQ(DetectCode(jis), kCodeJis);
    // JIS output must be pure 7-bit; half-width kana are absent from these texts, so no 8-bit byte
    // is allowed through.
    for (unsigned char c : jis) EXPECT_LT(c, 0x80);
    EXPECT_EQ(ToShiftJis(jis), t);
    std::string euc = ToEuc(t);
    EXPECT_EQ(DetectCode(euc), kCodeEuc);
    EXPECT_EQ(ToShiftJis(euc), t);
    // The direct JIS and EUC-JP conversions must agree with the results of going through
    // Shift_JIS.
    EXPECT_EQ(ToEuc(jis), euc);
    EXPECT_EQ(ToJis(euc), jis);
  }
}

// This loop runs over all 94 x 94 = 8836 pairs in 21..7E. ASSERT stops at the first bad pair
// instead of flooding the output.
TEST_F(Japanese, EveryJisPairRoundTrips) {
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      std::string pair = {static_cast<char>(j1), static_cast<char>(j2)};
      std::string jis = kToKanji + pair + kToAscii;
      std::string sjis = ToShiftJis(jis);
      ASSERT_EQ(sjis.size(), 2u) << j1 << " " << j2;
      unsigned char s1 = sjis[0], s2 = sjis[1];
      // Every pair must land in the Shift_JIS lead ranges 81-9F or E0-EF, with a second byte from
      // 40 to FC other than 7F.
      ASSERT_TRUE((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF)) << j1 << " " << j2;
      ASSERT_TRUE(s2 >= 0x40 && s2 <= 0xFC && s2 != 0x7F) << j1 << " " << j2;
      // A lone lead of E0-EF settles no class, so "あ" goes first.
      ResetCodeFallback();
      ASSERT_EQ(ToJis("あ" + sjis), kToKanji + "\x24\x22" + pair + kToAscii) << j1 << " " << j2;
      // EUC-JP is the JIS pair with the top bit set in each byte, so 24 22 becomes A4 A2.
      std::string euc = {static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
      ASSERT_EQ(ToEuc(jis), euc) << j1 << " " << j2;
      ASSERT_EQ(ToEuc("あ" + sjis), "\xA4\xA2" + euc) << j1 << " " << j2;
    }
  }
}

TEST_F(Japanese, HalfWidthKatakanaRoundTrips) {
  // Kana first so that the detection of the JIS text meets the escape
  // before any 8-bit byte.
  const std::string t = "あいうｱｲｳｶﾞ漢字";
  // Half-width kana pass through JIS as 8-bit bytes and are not widened, so ｶﾞ comes back as the
  // same two bytes.
  EXPECT_EQ(ToShiftJis(ToJis(t)), t);
  EXPECT_EQ(ToShiftJis(ToEuc(t)), t);
}

}  // namespace
}  // namespace corvane

#include "storage/japanese.h"

#include <cstdint>

namespace corvane {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr int kAmbiguous = 7;

// What an ambiguous text is taken for: the encoding detection last settled
// on, since the texts of one request come from one browser.
int g_fallback = kCodeShiftJis;

unsigned char At(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

bool InRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// Bytes that only Shift_JIS uses as a lead byte.
bool IsSjisOnlyLead(unsigned char c) { return InRange(c, 0x81, 0x8D) || InRange(c, 0x8F, 0x9F); }

bool IsSjisLead(unsigned char c) { return InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC); }

bool IsSjisTrail(unsigned char c) { return InRange(c, 0x40, 0xFC) && c != 0x7F; }

bool IsEucByte(unsigned char c) { return InRange(c, 0xA1, 0xFE); }

bool IsJisByte(unsigned char c) { return InRange(c, 0x21, 0x7E); }

bool IsHalfKana(unsigned char c) { return InRange(c, 0xA1, 0xDF); }

int FirstPass(std::string_view t) {
  bool ambiguous = false;
  size_t n = t.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = At(t, i);
    if (c == kEsc) {
      if (i + 2 < n && At(t, i + 1) == '$' && (At(t, i + 2) == 'B' || At(t, i + 2) == '@'))
        return kCodeJis;
      ++i;
    } else if (IsSjisOnlyLead(c)) {
      return kCodeShiftJis;
    } else if (c == 0x8E) {
      if (i + 1 >= n) break;
      unsigned char d = At(t, i + 1);
      if (InRange(d, 0x40, 0x7E) || InRange(d, 0x80, 0xA0) || InRange(d, 0xE0, 0xFC))
        return kCodeShiftJis;
      if (IsHalfKana(d)) {
        ambiguous = true;
        i += 2;
      } else {
        ++i;
      }
    } else if (IsHalfKana(c)) {
      if (i + 1 >= n) break;
      unsigned char d = At(t, i + 1);
      if (InRange(d, 0xF0, 0xFE)) return kCodeEuc;
      if (d < 0xA0) return kCodeShiftJis;
      if (IsHalfKana(d)) {
        ambiguous = true;
        i += 2;
      } else if (InRange(d, 0xE0, 0xEF)) {
        // Both a Shift_JIS kanji and EUC-JP; look on for a byte that only
        // one of them uses.
        ambiguous = true;
        i += 2;
        while (i < n && At(t, i) >= 0x40) {
          unsigned char e = At(t, i);
          if (IsSjisOnlyLead(e)) return kCodeShiftJis;
          if (InRange(e, 0xFD, 0xFE)) return kCodeEuc;
          ++i;
        }
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  return ambiguous ? kAmbiguous : kCodeAscii;
}

// Two kana of EUC-JP's hiragana or katakana rows in a row are common in
// Japanese prose and rare as Shift_JIS half-width katakana.
bool LooksLikeEucKana(std::string_view t) {
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    unsigned char a = At(t, i), b = At(t, i + 2);
    if ((a == 0xA4 || a == 0xA5) && (b == 0xA4 || b == 0xA5)) return true;
  }
  return false;
}

// JIS X 0208 row/cell bytes (0x21-0x7E each) to the Shift_JIS pair.
void JisToSjisPair(unsigned char j1, unsigned char j2, std::string& out) {
  unsigned char s1 = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0));
  unsigned char s2;
  if (j1 & 1)
    s2 = static_cast<unsigned char>(j2 + (j2 < 0x60 ? 0x1F : 0x20));
  else
    s2 = static_cast<unsigned char>(j2 + 0x7E);
  out += static_cast<char>(s1);
  out += static_cast<char>(s2);
}

// A valid Shift_JIS pair to JIS X 0208 bytes. The lead bytes 0xF0-0xFC hold
// user-defined characters that JIS X 0208 has no room for; they become the
// geta mark 〓 so that the output stays well formed.
void SjisToJisPair(unsigned char s1, unsigned char s2, unsigned char& j1, unsigned char& j2) {
  if (s1 >= 0xF0) {
    j1 = 0x22;
    j2 = 0x2E;
    return;
  }
  int row = s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0;
  if (s2 < 0x9F) {
    j1 = static_cast<unsigned char>(row * 2 - 1);
    j2 = static_cast<unsigned char>(s2 - (s2 > 0x7F ? 0x20 : 0x1F));
  } else {
    j1 = static_cast<unsigned char>(row * 2);
    j2 = static_cast<unsigned char>(s2 - 0x7E);
  }
}

// JIS X 0201 katakana 0xA1-0xDF to the cell in JIS X 0208 (row in the high
// byte). Punctuation is in row 0x21, the kana in row 0x25.
const uint16_t kHalfToFull[63] = {
    0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, 0x2523,  // A1-A8
    0x2525, 0x2527, 0x2529, 0x2563, 0x2565, 0x2567, 0x2543, 0x213C,  // A9-B0
    0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D, 0x252F,  // B1-B8
    0x2531, 0x2533, 0x2535, 0x2537, 0x2539, 0x253B, 0x253D, 0x253F,  // B9-C0
    0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C, 0x254D,  // C1-C8
    0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, 0x255F,  // C9-D0
    0x2560, 0x2561, 0x2562, 0x2564, 0x2566, 0x2568, 0x2569, 0x256A,  // D1-D8
    0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C,          // D9-DF
};

// Whether the half-width kana takes the voiced (0xDE) or semi-voiced (0xDF)
// mark: the カ, サ, タ and ハ rows and ウ take the first, the ハ row both.
bool TakesVoiced(unsigned char k) { return k == 0xB3 || InRange(k, 0xB6, 0xC4) || InRange(k, 0xCA, 0xCE); }
bool TakesSemiVoiced(unsigned char k) { return InRange(k, 0xCA, 0xCE); }

// The full-width JIS code of the EUC-JP half-width kana at t[i] (0x8E, kana),
// merged with a voiced or semi-voiced mark that follows it; `used` gets the
// bytes consumed.
uint16_t HalfKanaToJis(std::string_view t, size_t i, size_t& used) {
  unsigned char k = At(t, i + 1);
  uint16_t full = kHalfToFull[k - 0xA1];
  used = 2;
  if (i + 3 < t.size() && At(t, i + 2) == 0x8E) {
    unsigned char mark = At(t, i + 3);
    if (mark == 0xDE && TakesVoiced(k)) {
      full = k == 0xB3 ? 0x2574 : static_cast<uint16_t>(full + 1);  // ウ -> ヴ
      used = 4;
    } else if (mark == 0xDF && TakesSemiVoiced(k)) {
      full = static_cast<uint16_t>(full + 2);
      used = 4;
    }
  }
  return full;
}

const char kToKanji[] = "\x1B$B";
const char kToAscii[] = "\x1B(B";

// Two-byte mode of JIS output: opened before a pair, closed before anything
// else and at the end of the text.
struct JisWriter {
  std::string out;
  bool kanji = false;
  void Pair(unsigned char a, unsigned char b) {
    if (!kanji) out += kToKanji;
    kanji = true;
    out += static_cast<char>(a);
    out += static_cast<char>(b);
  }
  void Single(unsigned char c) {
    if (kanji) out += kToAscii;
    kanji = false;
    out += static_cast<char>(c);
  }
  std::string Finish() {
    if (kanji) out += kToAscii;
    kanji = false;
    return std::move(out);
  }
};

std::string SjisToJis(std::string_view t) {
  JisWriter w;
  w.out.reserve(t.size() * 2 + 3);
  size_t i = 0;
  while (i < t.size()) {
    unsigned char c = At(t, i);
    if (IsSjisLead(c) && i + 1 < t.size() && IsSjisTrail(At(t, i + 1))) {
      unsigned char j1, j2;
      SjisToJisPair(c, At(t, i + 1), j1, j2);
      w.Pair(j1, j2);
      i += 2;
    } else if (IsSjisLead(c) && i + 1 < t.size()) {
      // A broken pair is kept as it is, outside two-byte mode where its
      // bytes would be read as a character.
      w.Single(c);
      w.out += t[i + 1];
      i += 2;
    } else {
      w.Single(c);
      ++i;
    }
  }
  return w.Finish();
}

std::string EucToJis(std::string_view t) {
  JisWriter w;
  w.out.reserve(t.size() * 2 + 3);
  size_t i = 0;
  while (i < t.size()) {
    unsigned char c = At(t, i);
    if (IsEucByte(c) && i + 1 < t.size() && IsEucByte(At(t, i + 1))) {
      w.Pair(c - 0x80, At(t, i + 1) - 0x80);
      i += 2;
    } else if (c == 0x8E && i + 1 < t.size() && IsHalfKana(At(t, i + 1))) {
      // JIS has no half-width katakana; mail readers expect full width.
      size_t used;
      uint16_t full = HalfKanaToJis(t, i, used);
      w.Pair(full >> 8, full & 0xFF);
      i += used;
    } else {
      w.Single(c);
      ++i;
    }
  }
  return w.Finish();
}

// JIS to Shift_JIS (euc false) or EUC-JP (euc true).
std::string JisTo(std::string_view t, bool euc) {
  std::string out;
  out.reserve(t.size());
  bool kanji = false;
  size_t n = t.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = At(t, i);
    if (c == kEsc) {
      if (i + 1 >= n) {
        ++i;
        continue;
      }
      unsigned char d = At(t, i + 1);
      if (d == '$') {
        kanji = true;
        i += i + 2 < n ? 3 : 2;
      } else if (d == 'K') {
        kanji = true;
        i += 2;
      } else if (d == '(') {
        kanji = false;
        i += i + 2 < n ? 3 : 2;
      } else {
        kanji = false;
        i += 2;
      }
    } else if (c == '\r' || c == '\n') {
      kanji = false;
      out += static_cast<char>(c);
      ++i;
    } else if (kanji && IsJisByte(c) && i + 1 < n && IsJisByte(At(t, i + 1))) {
      unsigned char d = At(t, i + 1);
      if (euc) {
        out += static_cast<char>(c | 0x80);
        out += static_cast<char>(d | 0x80);
      } else {
        JisToSjisPair(c, d, out);
      }
      i += 2;
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

std::string EucToSjis(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    unsigned char c = At(t, i);
    if (IsEucByte(c) && i + 1 < t.size() && IsEucByte(At(t, i + 1))) {
      JisToSjisPair(c - 0x80, At(t, i + 1) - 0x80, out);
      i += 2;
    } else if (c == 0x8E && i + 1 < t.size() && IsHalfKana(At(t, i + 1))) {
      // In Shift_JIS a half-width katakana is the single byte itself.
      out += t[i + 1];
      i += 2;
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

std::string SjisToEuc(std::string_view t) {
  std::string out;
  out.reserve(t.size() * 2);
  size_t i = 0;
  while (i < t.size()) {
    unsigned char c = At(t, i);
    if (IsSjisLead(c) && i + 1 < t.size() && IsSjisTrail(At(t, i + 1))) {
      unsigned char j1, j2;
      SjisToJisPair(c, At(t, i + 1), j1, j2);
      out += static_cast<char>(j1 | 0x80);
      out += static_cast<char>(j2 | 0x80);
      i += 2;
    } else if (IsSjisLead(c) && i + 1 < t.size()) {
      out.append(t.substr(i, 2));
      i += 2;
    } else if (IsHalfKana(c)) {
      // EUC-JP writes half-width katakana after the single shift 0x8E.
      out += '\x8E';
      out += static_cast<char>(c);
      ++i;
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

}  // namespace

int DetectCode(std::string_view text) {
  int code = FirstPass(text);
  if (code == kAmbiguous) code = LooksLikeEucKana(text) ? kCodeEuc : g_fallback;
  if (code == kCodeEuc || code == kCodeShiftJis) g_fallback = code;
  return code;
}

void ResetCodeFallback() { g_fallback = kCodeShiftJis; }

std::string ToShiftJis(std::string_view text) {
  switch (DetectCode(text)) {
    case kCodeJis: return JisTo(text, false);
    case kCodeEuc: return EucToSjis(text);
    default: return std::string(text);
  }
}

std::string ToEuc(std::string_view text) {
  switch (DetectCode(text)) {
    case kCodeJis: return JisTo(text, true);
    case kCodeShiftJis: return SjisToEuc(text);
    default: return std::string(text);
  }
}

std::string ToJis(std::string_view text) {
  switch (DetectCode(text)) {
    case kCodeEuc: return EucToJis(text);
    case kCodeShiftJis: return SjisToJis(text);
    default: return std::string(text);
  }
}

}  // namespace corvane

// Detection of and conversion between the three Japanese encodings the
// system meets: Shift_JIS (inside), EUC-JP and ISO-2022-JP (browsers, mail).
#ifndef CORVANE_STORAGE_JAPANESE_H_
#define CORVANE_STORAGE_JAPANESE_H_

#include <string>
#include <string_view>

namespace corvane {

enum CodeClass { kCodeAscii = 0, kCodeJis = 1, kCodeEuc = 2, kCodeShiftJis = 3 };

// 0, 1, 2 or 3. Text that could be EUC-JP or Shift_JIS takes the encoding
// last settled on (the fallback), initially Shift_JIS.
int DetectCode(std::string_view text);
// Sets the fallback back to Shift_JIS (the driver does this after reading
// the request parameters).
void ResetCodeFallback();

std::string ToShiftJis(std::string_view text);
std::string ToEuc(std::string_view text);
std::string ToJis(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_STORAGE_JAPANESE_H_

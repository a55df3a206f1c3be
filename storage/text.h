// Text, date and list helpers shared by every module. A byte of 0x80 or more
// starts a two-byte character (half-width katakana are treated alike).
#ifndef CORVANE_STORAGE_TEXT_H_
#define CORVANE_STORAGE_TEXT_H_

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "storage/name_value_list.h"

namespace corvane {

// Keeps at most n bytes without splitting a two-byte character; n < 0 empties.
void CutText(std::string& text, int n);
// For lists: longer than n bytes -> cut character-wise near n and "..." added.
std::string ShortenText(std::string_view text, int n);
// Byte position of `pattern`, trying only character starts; -1 when absent.
int FindText(std::string_view text, std::string_view pattern);
// Selection sort by `field` that swaps on every smaller key; a record
// without the field never moves (furigana falls back to a Latin name).
void SortRecordsByField(std::vector<Record>& records, std::string_view field);

struct DateInfo {
  int year = 0, month = 0, day = 0;
  int weekday = 0;          // 0 Sunday .. 6 Saturday
  std::string weekdayName;  // one Japanese character, Shift_JIS
  bool isToday = false;
  bool isSunday = false;
};

DateInfo Today();
// Normalised by the C library's calendar arithmetic (day 0, day 32 ...).
DateInfo MakeDate(int year, int month, int day);
std::string NowText();           // "%Y/%m/%d(%a) %H:%M:%S"
std::string CurrentYearText();   // "%d"
std::string CurrentMonthText();  // "%d", 1..12
std::string StampText();         // MMDDhhmmss
// The same texts for a given local time.
std::string NowTextOf(const std::tm& when);
std::string StampTextOf(const std::tm& when);

// Deletes the directory with everything below it; whether the final rmdir worked.
bool RemoveDirectoryTree(const std::string& path);

}  // namespace corvane

#endif  // CORVANE_STORAGE_TEXT_H_

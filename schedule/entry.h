// One calendar entry in memory, the entry categories, half-hour time slots
// and the shapes of the member ids and dates that name the calendar files.
#ifndef CORVANE_SCHEDULE_ENTRY_H_
#define CORVANE_SCHEDULE_ENTRY_H_

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A day file never holds more entries than this.
constexpr int kMaxDayEntries = 30;

// Byte limits of the entry texts (kept without splitting a character).
constexpr int kEntrySerialLimit = 20;
constexpr int kEntryTitleLimit = 100;
constexpr int kEntryPlaceLimit = 100;
constexpr int kEntryContentsLimit = 1000;
constexpr int kEntryRegistUserLimit = 20;
constexpr int kEntryRegistNameLimit = 100;

// Times are half-hour slots: 0 is 00:00, 48 is 24:00.
constexpr int kLastSlot = 48;

struct ScheduleEntry {
  int begin = 0;  // first slot; 0 for all-day entries and memos
  int end = 0;    // slot after the last; 0 for all-day entries and memos
  std::string serial;  // unique within its day file only; empty = no entry
  std::string title;
  std::string place;
  std::string contents;
  bool open = true;  // false: a private entry
  int category = 0;  // 0..10, see CategoryOf
  std::string registuser;      // id of the user who last wrote the entry
  std::string registusername;  // his name at that time
  bool hide = false;
  bool allday = false;
  bool memo = false;  // a day memo (memo files only)
  bool off = false;   // a memo that marks a day off
};

using ScheduleEntries = std::vector<ScheduleEntry>;

// The categories an entry may have: the name offered in the forms, the icon
// in the "schedule" folder of the images and the colour of its grid cells.
struct ScheduleCategory {
  const char* name;  // Shift_JIS
  const char* icon;
  const char* colour;
};
constexpr int kCategoryCount = 11;
// Categories outside 0..10 are shown as category 0.
const ScheduleCategory& CategoryOf(int category);
// "<img width="16" height="12" src="<imageUrl>/schedule/<icon>">\n"
std::string CategoryIconHtml(std::string_view imageUrl, int category);

// "HHMM00" of a slot, as the files keep times ("%.2d%.2d00").
std::string TimeFromSlot(int slot);
// The slot of a six-digit time: two digits each of hour and minute (the
// seconds are ignored); non-digits count as 0.
int SlotFromTime(std::string_view time);
// "%d:%.2d", or with `ampm` "%d:%.2dam" up to hour 12 and "%d:%.2dpm" with
// the hour less 12 after it.
std::string SlotText(int slot, bool ampm);

// Decimal conversion as forms need it: leading blanks and a sign, then the
// digits up to the first other character; no digits give 0. Never overflows.
int ParseNumber(std::string_view text);

// A member id that may name a calendar directory: a decimal user id, or "g"
// or "e" followed by a decimal id.
bool IsMemberId(std::string_view member);
// Eight digits (year, month, day).
bool IsDateText(std::string_view date);
// A year 1..9999 and a month and day that exist in it.
bool IsRealDate(int year, int month, int day);
// Eight digits naming a date that exists.
bool IsRealDateText(std::string_view date);
// Days of a month (Gregorian leap years).
int DaysInMonth(int year, int month);
// 0 (Sunday) .. 6 (Saturday) of a real date.
int WeekdayOf(int year, int month, int day);
// "%.4d%.2d%.2d"
std::string DateText8(int year, int month, int day);

// Day memos live in the sub-directory "memo" of a member and go through the
// day-file operations under pseudo-dates: "memoMMDD" for a fixed date,
// "memoMM" + ordinal letter ("1234l", l = the last) + weekday letter
// ("SMTWHFA", Sunday first) for a weekday of a month.
constexpr std::string_view kOrdinalLetters = "1234l";
constexpr std::string_view kWeekdayLetters = "SMTWHFA";
std::string FixedMemoDate(int month, int day);
std::string OrdinalMemoDate(int month, char ordinal, char weekday);
// A pseudo-date of one of those two shapes, with a month 01..12 and, for a
// fixed date, a day 01..31.
bool IsMemoDate(std::string_view date);
// The memo pseudo-dates that apply to a date, in reading order: the fixed
// date, the ordinal of its weekday, and the "last" one too when a day of
// 22..28 is the last such weekday of its month. `weekday` (0 = Sunday) is
// worked out from the date when it is not 0..6. Empty for a date that does
// not exist.
std::vector<std::string> MemoDatesOfDate(int year, int month, int day, int weekday = -1);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_ENTRY_H_

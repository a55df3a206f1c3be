/*
 * Shared calendar helpers with no state of their own: category lookup with a fallback row,
 * conversion between half-hour slots and "HHMM00" time text, a lenient decimal parser, shape
 * checks for member ids, eight-digit dates and memo pseudo-dates, Gregorian month and weekday
 * arithmetic, and the memo pseudo-dates that fall on a real date. The only shared data are the
 * constant category table and the letter strings from the header.
 */
#include "schedule/entry.h"

#include <climits>
#include <cstdio>

namespace corvane {
namespace {

// Rows are indexed by category number, and the entry forms offer each row index as the option
// value, so inserting a row changes the meaning of every later number.
constexpr ScheduleCategory kCategories[kCategoryCount] = {
    {"仕事", "i_work.gif", "#ACC1FF"},
    {"会議", "i_meeting.gif", "#FFCCA6"},
    {"連絡", "i_connection.gif", "#FFA6AE"},
    {"外出", "i_outing.gif", "#BDFFA6"},
    {"食事", "i_meal.gif", "#FFF1A6"},
    {"イベント", "i_events.gif", "#BCF6FC"},
    {"自己開発・勉強", "i_learning.gif", "#D2D2D2"},
    {"出張", "i_trip.gif", "#f0d7fa"},
    {"趣味", "i_hobby.gif", "#cffad9"},
    {"休暇", "i_dayoff.gif", "#faf4d7"},
    {"その他", "i_etc.gif", "#F4F4F4"},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// At most 4 digits: ids run from 0 to 9999.
bool IsIdText(std::string_view id) { return id.size() <= 4 && AllDigits(id); }

// Reads up to two characters from `at`, with each non-digit counting as 0: "1x" gives 10, and a
// text that ends after one character gives that digit alone.
int TwoDigits(std::string_view text, size_t at) {
  int value = 0;
  for (size_t i = at; i < at + 2 && i < text.size(); ++i)
    value = value * 10 + (IsDigit(text[i]) ? text[i] - '0' : 0);
  return value;
}

}  // namespace

const ScheduleCategory& CategoryOf(int category) {
  if (category < 0 || category >= kCategoryCount) category = 0;
  return kCategories[category];
}

std::string CategoryIconHtml(std::string_view imageUrl, int category) {
  std::string html = "<img width=\"16\" height=\"12\" src=\"";
  html.append(imageUrl);
  html.append("/schedule/");
  html.append(CategoryOf(category).icon);
  html.append("\">\n");
  return html;
}

// Out-of-range slots are clamped first; slot 27 then gives hour 13 and 30 minutes, "133000".
std::string TimeFromSlot(int slot) {
  if (slot < 0) slot = 0;
  if (slot > kLastSlot) slot = kLastSlot;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.2d%.2d00", slot / 2, (slot % 2) * 30);
  return buffer;
}

// Minutes round down to the half hour: "134500" gives 13*2 + 45/30 = 27.
int SlotFromTime(std::string_view time) {
  int slot = TwoDigits(time, 0) * 2 + TwoDigits(time, 2) / 30;
  return slot > kLastSlot ? kLastSlot : slot;
}

// Slot 27 gives "13:30", or "1:30pm" with `ampm`.
std::string SlotText(int slot, bool ampm) {
  int hour = slot / 2;
  int minute = (slot % 2) * 30;
  char buffer[32];
  if (!ampm) {
    std::snprintf(buffer, sizeof buffer, "%d:%.2d", hour, minute);
  } else if (hour <= 12) {
    std::snprintf(buffer, sizeof buffer, "%d:%.2dam", hour, minute);
  } else {
    std::snprintf(buffer, sizeof buffer, "%d:%.2dpm", hour - 12, minute);
  }
  return buffer;
}

// " -12x" gives -12. The running value is capped at INT_MAX after each digit, so the final cast
// cannot overflow.
int ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = INT_MAX;  // far out of every range checked
  }
  return static_cast<int>(negative ? -value : value);
}

// "g12" and "12" pass; a lone "g" leaves empty text and fails the digit check.
bool IsMemberId(std::string_view member) {
  if (!member.empty() && (member[0] == 'g' || member[0] == 'e')) member.remove_prefix(1);
  return IsIdText(member);
}

bool IsDateText(std::string_view date) { return date.size() == 8 && AllDigits(date); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// A month outside 1..12 gets 0 days from DaysInMonth, so the day test rejects it as well.
bool IsRealDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsRealDateText(std::string_view date) {
  if (!IsDateText(date)) return false;
  return IsRealDate(ParseNumber(date.substr(0, 4)), ParseNumber(date.substr(4, 2)),
                    ParseNumber(date.substr(6, 2)));
}

// (month + 11) % 12 maps months 1..12 onto rows 0..11, and January and February count in the year
// before.
int WeekdayOf(int year, int month, int day) {
  // Sakamoto's method over the proleptic Gregorian calendar.
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
}

std::string DateText8(int year, int month, int day) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.4d%.2d%.2d", year, month, day);
  return buffer;
}

std::string FixedMemoDate(int month, int day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "memo%.2d%.2d", month, day);
  return buffer;
}

std::string OrdinalMemoDate(int month, char ordinal, char weekday) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "memo%.2d%c%c", month, ordinal, weekday);
  return buffer;
}

// The size check guarantees that the four key characters indexed below exist. "memo03lF" passes
// through the letter branch; "memo0232" fails the day range.
bool IsMemoDate(std::string_view date) {
  if (date.size() != 8 || date.substr(0, 4) != "memo") return false;
  std::string_view key = date.substr(4);
  if (!IsDigit(key[0]) || !IsDigit(key[1])) return false;
  int month = TwoDigits(key, 0);
  if (month < 1 || month > 12) return false;
  if (IsDigit(key[2]) && IsDigit(key[3])) {
    int day = TwoDigits(key, 2);
    return day >= 1 && day <= 31;
  }
  return kOrdinalLetters.find(key[2]) != std::string_view::npos &&
         kWeekdayLetters.find(key[3]) != std::string_view::npos;
}

// For day 24 of a 30-day month, the ordinal (24 - 1) / 7 = 3 gives "4", and since 31 > 30 the "l"
// date follows, three dates in all. Days 29..31 get ordinal 4, whose letter is already "l".
std::vector<std::string> MemoDatesOfDate(int year, int month, int day, int weekday) {
  std::vector<std::string> dates;
  if (!IsRealDate(year, month, day)) return dates;
  if (weekday < 0 || weekday > 6) weekday = WeekdayOf(year, month, day);
  char weekdayLetter = kWeekdayLetters[weekday];
  int ordinal = (day - 1) / 7;
  dates.push_back(FixedMemoDate(month, day));
  dates.push_back(OrdinalMemoDate(month, kOrdinalLetters[ordinal], weekdayLetter));
  // The fourth such weekday is also the last when a week later is next month.
  if (ordinal == 3 && day + 7 > DaysInMonth(year, month))
    dates.push_back(OrdinalMemoDate(month, 'l', weekdayLetter));
  return dates;
}

}  // namespace corvane

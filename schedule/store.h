// The calendar files. Every member (user "12", group "g3", facility "e7") has
// a directory below scheduleDir; "<member>/YYYY/MMDD.dat" holds all entries of
// one day, "<member>/memo/<key>.dat" the day memos of a key, and a user's
// directory also keeps his view options (option.dat) and his working display
// lists (disp.dat). Every change reads a whole day file and writes it back.
#ifndef CORVANE_SCHEDULE_STORE_H_
#define CORVANE_SCHEDULE_STORE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "schedule/entry.h"
#include "storage/name_value_list.h"

namespace corvane {

// How a changed entry replaced the old one (ScheduleStore::ReplaceEntry).
enum class ReplaceResult {
  kReplaced,
  kNotFound,  // the old entry is not there (or a name was refused): nothing changed
  kNotAdded,  // the new entry could not be stored: the old one is kept
};

class ScheduleStore {
 public:
  explicit ScheduleStore(const RequestContext& ctx) : ctx_(ctx) {}

  // `date` is eight digits or a memo pseudo-date ("memo" + key); a member or
  // date of any other shape is refused: nothing is read or written.

  // The entries of a day in stored order; empty when the file, its "serial"
  // field or the names are missing or refused.
  ScheduleEntries ReadDay(std::string_view member, std::string_view date) const;
  // Writes the whole day file, making the member and year directories when
  // missing; an empty list removes the file. False when refused or failed.
  bool WriteDay(std::string_view member, std::string_view date,
                const ScheduleEntries& entries) const;
  // Appends the entry under the lowest free serial ("0".."9999") and returns
  // it; nullopt on a full day (30 entries) or a failed write.
  std::optional<std::string> AddEntry(std::string_view member, std::string_view date,
                                      const ScheduleEntry& entry) const;
  // Removes the entry; the file goes with the last one. False when the serial
  // is not in the file (nothing is written then).
  bool DeleteEntry(std::string_view member, std::string_view date,
                   std::string_view serial) const;
  // A copy of the entry; an empty entry (empty serial) when it is missing.
  ScheduleEntry FindEntry(std::string_view member, std::string_view date,
                          std::string_view serial) const;
  // Replaces the entry `serial` of (member, oldDate) by `entry` stored on
  // newDate under a new serial. The new entry is stored before the old one
  // goes, so a failure never loses the entry; within one day file it is a
  // single rewrite.
  ReplaceResult ReplaceEntry(std::string_view member, std::string_view oldDate,
                             std::string_view serial, std::string_view newDate,
                             const ScheduleEntry& entry, std::string* newSerial = nullptr) const;

  // True when `user` may add, change and delete entries of `member`: "all",
  // his own calendar, any facility, and the groups he belongs to.
  bool CanWrite(std::string_view member, std::string_view user) const;
  // True when a memo of the administrator marks the date off (fixed date,
  // ordinal weekday or last weekday of the month). `weekday` 0 = Sunday.
  bool IsHoliday(int year, int month, int day, int weekday) const;

  // The user's view options (option.dat) and working display lists
  // (disp.dat); nullopt when missing or the id is not a decimal id.
  std::optional<Record> ReadOptions(std::string_view user) const;
  bool WriteOptions(std::string_view user, Record& options) const;
  std::optional<Record> ReadDisplayLists(std::string_view user) const;
  bool WriteDisplayLists(std::string_view user, Record& lists) const;

  // The record that names a member: a user ("u" prefix allowed), a group
  // ("g") or a facility ("e"); nullopt when unknown.
  std::optional<Record> MemberRecord(std::string_view member) const;

  // "<scheduleDir><member>/"
  std::string MemberDirectory(std::string_view member) const;

 private:
  const RequestContext& ctx_;
};

// Display order of a day: all-day entries first, then timed entries by begin
// slot (earlier in the list first on equal slots).
void SortEntries(ScheduleEntries& entries);

// The view options with their defaults (an absent record: pass an empty one).
bool OptionAmpm(const Record& options);   // on unless "false"
bool OptionTable(const Record& options);  // on unless "false"
// Weekly days off, Sunday first: absent = Sunday and Saturday, "none" = none,
// else every digit 0..6 in the value.
std::array<bool, 7> OptionOffDays(const Record& options);
int OptionBeginSlot(const Record& options);  // default 16 (08:00)
int OptionEndSlot(const Record& options);    // default 40 (20:00)

// The html= value of a view link: `alternative` when not empty, else `page`,
// then "&date=" and "&disp=" for those that are not empty.
std::string BuildViewUrl(std::string_view page, std::string_view alternative,
                         std::string_view date, std::string_view disp);

// Display lists never exceed this many columns.
constexpr int kMaxDisplayColumns = 8;
// Comma-list edits by position (the index is clamped to the list):
// replace one element (an empty list gives `item` alone); duplicate one
// right after itself unless the list already has 8; remove one unless the
// list has fewer than 2 (a calendar view always keeps one column).
std::string ListReplaceAt(std::string_view list, int index, std::string_view item);
std::string ListDuplicateAt(std::string_view list, int index);
std::string ListRemoveAt(std::string_view list, int index);

// The calendar directory of a new user ("12"), group ("g3") or facility
// ("e7"); removal takes everything below it. Other ids are refused.
bool CreateMemberDirectory(const RequestContext& ctx, std::string_view member);
void RemoveMemberDirectory(const RequestContext& ctx, std::string_view member);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_STORE_H_

/*
 * Keeps the schedule on disk. Each member has a directory under ctx.scheduleDir that holds year
 * directories of day files, a "memo" directory for memo pseudo-dates, and the option and
 * display-list records. A day file is a Record whose "serial" field lists the entry serials in
 * order, with each entry's fields named as the field name followed by the serial. ReadDay and
 * WriteDay move whole days, while AddEntry, DeleteEntry and ReplaceEntry each read a day, change
 * its list and write it back. The free functions interpret option values, build view URLs and edit
 * comma lists of display columns.
 */
#include "schedule/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "accounts/groups.h"
#include "accounts/users.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

// A day file's name: eight digits split into the year directory and the
// month-day file, or a memo pseudo-date landing in "memo".
bool IsDayName(std::string_view date) { return IsDateText(date) || IsMemoDate(date); }

// A member id that starts with a digit; option and display-list records are kept only for such
// ids, and an 'e' id's rest must be one.
bool IsUserId(std::string_view user) {
  return IsMemberId(user) && user[0] >= '0' && user[0] <= '9';
}

// An existing directory counts as success, so callers can call this on every write.
bool MakeDirectory(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string Field(std::string_view name, std::string_view serial) {
  std::string field(name);
  field.append(serial);
  return field;
}

std::string Cut(std::string text, int limit) {
  CutText(text, limit);
  return text;
}

// Missing fields keep ScheduleEntry's defaults, except open, which is true unless it is stored as
// "false". The serial and the text fields are cut to their limits.
ScheduleEntry EntryOf(const Record& day, const std::string& serial) {
  ScheduleEntry entry;
  entry.serial = Cut(serial, kEntrySerialLimit);
  if (const std::string* begin = day.Get(Field("begin", serial))) entry.begin = SlotFromTime(*begin);
  if (const std::string* end = day.Get(Field("end", serial))) entry.end = SlotFromTime(*end);
  entry.title = Cut(day.GetOr(Field("title", serial)), kEntryTitleLimit);
  entry.category = ParseNumber(day.GetOr(Field("category", serial)));
  entry.place = Cut(day.GetOr(Field("place", serial)), kEntryPlaceLimit);
  entry.contents = Cut(day.GetOr(Field("contents", serial)), kEntryContentsLimit);
  entry.registuser = Cut(day.GetOr(Field("registuser", serial)), kEntryRegistUserLimit);
  entry.registusername = Cut(day.GetOr(Field("registusername", serial)), kEntryRegistNameLimit);
  entry.allday = day.GetOr(Field("allday", serial)) == "true";
  entry.memo = day.GetOr(Field("memo", serial)) == "true";
  entry.off = day.GetOr(Field("off", serial)) == "true";
  entry.open = day.GetOr(Field("open", serial)) != "false";
  entry.hide = day.GetOr(Field("hide", serial)) == "true";
  return entry;
}

// Fields of one entry in their fixed order; empty and default values are
// left out.
void PutEntry(Record& day, const ScheduleEntry& entry) {
  const std::string& s = entry.serial;
  // Values that EntryOf would read back as defaults are not written, so reading after a write
  // gives the same entry; only the title is always written.
  if (entry.begin != 0) day.Set(Field("begin", s), TimeFromSlot(entry.begin));
  if (entry.end != 0) day.Set(Field("end", s), TimeFromSlot(entry.end));
  day.Set(Field("title", s), Cut(entry.title, kEntryTitleLimit));
  if (entry.category != 0) day.Set(Field("category", s), std::to_string(entry.category));
  if (!entry.place.empty()) day.Set(Field("place", s), Cut(entry.place, kEntryPlaceLimit));
  if (!entry.contents.empty())
    day.Set(Field("contents", s), Cut(entry.contents, kEntryContentsLimit));
  if (!entry.registuser.empty())
    day.Set(Field("registuser", s), Cut(entry.registuser, kEntryRegistUserLimit));
  if (!entry.registusername.empty())
    day.Set(Field("registusername", s), Cut(entry.registusername, kEntryRegistNameLimit));
  if (entry.allday) day.Set(Field("allday", s), "true");
  if (entry.memo) day.Set(Field("memo", s), "true");
  if (entry.off) day.Set(Field("off", s), "true");
  if (!entry.open) day.Set(Field("open", s), "false");
  if (entry.hide) day.Set(Field("hide", s), "true");
}

int IndexOfSerial(const ScheduleEntries& entries, std::string_view serial) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].serial == serial) return static_cast<int>(i);
  return -1;
}

// The lowest serial no entry of the day carries; nullopt when the day is
// full or every number is taken.
std::optional<std::string> FreeSerial(const ScheduleEntries& entries) {
  // A day that already holds kMaxDayEntries entries takes no more. Otherwise the serials "0", "1"
  // and so on are tried in turn, so a day with "0" and "2" gets "1".
  if (static_cast<int>(entries.size()) >= kMaxDayEntries) return std::nullopt;
  for (int n = 0; n <= 9999; ++n) {
    std::string serial = std::to_string(n);
    if (IndexOfSerial(entries, serial) < 0) return serial;
  }
  return std::nullopt;
}

std::vector<std::string> ListElements(std::string_view list) {
  std::vector<std::string> elements;
  // Empty elements are dropped, so ",a,,b" gives a and b.
  for (std::string& element : SplitList(list))
    if (!element.empty()) elements.push_back(std::move(element));
  return elements;
}

std::string JoinList(const std::vector<std::string>& elements) {
  std::string list;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) list.push_back(',');
    list.append(elements[i]);
  }
  return list;
}

// Callers pass a count of at least one. An index below zero gives 0 and one past the end gives the
// last index, so 5 with three elements gives 2.
size_t ClampIndex(int index, size_t count) {
  if (index < 0) return 0;
  return static_cast<size_t>(index) >= count ? count - 1 : static_cast<size_t>(index);
}

// "<member>/YYYY/" for a date, "<member>/memo/" for a memo pseudo-date: the
// first four characters name the directory, the next four the file.
std::string DayDirectory(const std::string& memberDir, std::string_view date) {
  // For an eight-character date the first four characters name the directory; ReadDay and WriteDay
  // take the next four as the file name.
  std::string dir = memberDir;
  dir.append(date.substr(0, 4));
  dir.push_back('/');
  return dir;
}

}  // namespace

std::string ScheduleStore::MemberDirectory(std::string_view member) const {
  std::string dir = ctx_.scheduleDir;
  dir.append(member);
  dir.push_back('/');
  return dir;
}

ScheduleEntries ScheduleStore::ReadDay(std::string_view member, std::string_view date) const {
  ScheduleEntries entries;
  // An invalid member or date, or a day without a file, reads as a day with no entries.
  if (!IsMemberId(member) || !IsDayName(date)) return entries;
  RecordDir dir(DayDirectory(MemberDirectory(member), date));
  std::optional<Record> day = dir.ReadRecord(date.substr(4, 4));
  if (!day) return entries;
  // Entries come back in the order of the serial list, not sorted; SortEntries orders them for
  // display.
  for (const std::string& serial : ListElements(day->GetOr("serial")))
    entries.push_back(EntryOf(*day, serial));
  return entries;
}

bool ScheduleStore::WriteDay(std::string_view member, std::string_view date,
                             const ScheduleEntries& entries) const {
  if (!IsMemberId(member) || !IsDayName(date)) return false;
  std::string memberDir = MemberDirectory(member);
  RecordDir dir(DayDirectory(memberDir, date));
  std::string_view name = date.substr(4, 4);
  if (entries.empty()) {
    // A day file exists only while it holds an entry.
    return dir.DeleteRecordFile(name) == 0 || !FileExists(dir.PathOf(name));
  }
  // The member directory must exist before the year directory inside it can be made.
  if (!MakeDirectory(memberDir) || !MakeDirectory(dir.dir())) return false;
  Record day;
  std::string serials;
  for (const ScheduleEntry& entry : entries) {
    PutEntry(day, entry);
    if (!serials.empty()) serials.push_back(',');
    serials.append(entry.serial);
  }
  // The serial list follows the order of the vector, which is the order ReadDay returns next time.
  day.Set("serial", serials);
  return dir.WriteRecord(name, day);
}

std::optional<std::string> ScheduleStore::AddEntry(std::string_view member, std::string_view date,
                                                   const ScheduleEntry& entry) const {
  if (!IsMemberId(member) || !IsDayName(date)) return std::nullopt;
  ScheduleEntries entries = ReadDay(member, date);
  std::optional<std::string> serial = FreeSerial(entries);
  if (!serial) return std::nullopt;
  // The new entry goes to the end of the day with the first free serial; any serial the caller set
  // is replaced.
  entries.push_back(entry);
  entries.back().serial = *serial;
  // A lost write is a lost entry: the caller must hear of it.
  if (!WriteDay(member, date, entries)) return std::nullopt;
  return serial;
}

bool ScheduleStore::DeleteEntry(std::string_view member, std::string_view date,
                                std::string_view serial) const {
  if (!IsMemberId(member) || !IsDayName(date)) return false;
  ScheduleEntries entries = ReadDay(member, date);
  int index = IndexOfSerial(entries, serial);
  if (index < 0) return false;
  // Removing the day's last entry makes WriteDay delete the file.
  entries.erase(entries.begin() + index);
  return WriteDay(member, date, entries);
}

ScheduleEntry ScheduleStore::FindEntry(std::string_view member, std::string_view date,
                                       std::string_view serial) const {
  ScheduleEntries entries = ReadDay(member, date);
  int index = IndexOfSerial(entries, serial);
  // Returns a default-constructed entry when the serial is empty or is not on the day.
  if (serial.empty() || index < 0) return ScheduleEntry();
  return entries[index];
}

ReplaceResult ScheduleStore::ReplaceEntry(std::string_view member, std::string_view oldDate,
                                          std::string_view serial, std::string_view newDate,
                                          const ScheduleEntry& entry,
                                          std::string* newSerial) const {
  if (!IsMemberId(member) || !IsDayName(oldDate) || !IsDayName(newDate))
    return ReplaceResult::kNotFound;
  ScheduleEntries entries = ReadDay(member, oldDate);
  int index = IndexOfSerial(entries, serial);
  if (serial.empty() || index < 0) return ReplaceResult::kNotFound;

  if (oldDate == newDate) {
    // One file: the old entry goes and the new one comes in the same write,
    // which replaces the file whole or not at all.
    entries.erase(entries.begin() + index);
    // The free serial is looked for after the old entry is gone, so its serial can be reused. A
    // day holding only "0" gives the new entry "0" again, now at the end of the list.
    std::optional<std::string> free = FreeSerial(entries);
    if (!free) return ReplaceResult::kNotAdded;
    entries.push_back(entry);
    entries.back().serial = *free;
    if (!WriteDay(member, newDate, entries)) return ReplaceResult::kNotAdded;
    if (newSerial) *newSerial = *free;
    return ReplaceResult::kReplaced;
  }

  // Two files: the new entry is stored first, so a full or unwritable target
  // day leaves the old entry where it was.
  std::optional<std::string> added = AddEntry(member, newDate, entry);
  if (!added) return ReplaceResult::kNotAdded;
  if (!DeleteEntry(member, oldDate, serial)) {
    // The old one could not be taken out: take the copy back out again
    // rather than leave the entry twice.
    DeleteEntry(member, newDate, *added);
    return ReplaceResult::kNotFound;
  }
  if (newSerial) *newSerial = *added;
  return ReplaceResult::kReplaced;
}

bool ScheduleStore::CanWrite(std::string_view member, std::string_view user) const {
  // The order matters. "all" and ids starting with 'e' are writable by anyone, even without a
  // user. Otherwise the user must be the member itself or, for a 'g' id, belong to the group named
  // by the rest of the id.
  if (member == "all") return true;
  if (!IsMemberId(member)) return false;
  if (member[0] == 'e') return true;  // facilities are open to every user
  if (user.empty()) return false;
  if (member == user) return true;
  if (member[0] == 'g' && IsUserId(user)) {
    std::string_view group = member.substr(1);
    for (const std::string& id : GroupsOfUser(ctx_, user))
      if (id == group) return true;
  }
  return false;
}

// True when any memo of the administrator "0", on any of the pseudo-dates MemoDatesOfDate gives
// for the date, is marked off.
bool ScheduleStore::IsHoliday(int year, int month, int day, int weekday) const {
  for (const std::string& date : MemoDatesOfDate(year, month, day, weekday)) {
    for (const ScheduleEntry& memo : ReadDay("0", date))
      if (memo.off) return true;
  }
  return false;
}

std::optional<Record> ScheduleStore::ReadOptions(std::string_view user) const {
  if (!IsUserId(user)) return std::nullopt;
  return RecordDir(MemberDirectory(user)).ReadRecord("option");
}

bool ScheduleStore::WriteOptions(std::string_view user, Record& options) const {
  if (!IsUserId(user)) return false;
  std::string dir = MemberDirectory(user);
  return MakeDirectory(dir) && RecordDir(dir).WriteRecord("option", options);
}

std::optional<Record> ScheduleStore::ReadDisplayLists(std::string_view user) const {
  if (!IsUserId(user)) return std::nullopt;
  return RecordDir(MemberDirectory(user)).ReadRecord("disp");
}

bool ScheduleStore::WriteDisplayLists(std::string_view user, Record& lists) const {
  if (!IsUserId(user)) return false;
  std::string dir = MemberDirectory(user);
  return MakeDirectory(dir) && RecordDir(dir).WriteRecord("disp", lists);
}

// The first character picks the kind of record. "u12" reads user "12" and "g3" reads group "3". An
// 'e' id reads a record in ctx.equipDir when the rest passes IsUserId. Any other id, such as "12",
// is read as a user whole.
std::optional<Record> ScheduleStore::MemberRecord(std::string_view member) const {
  if (member.empty()) return std::nullopt;
  std::string_view id = member.substr(1);
  switch (member[0]) {
    case 'u':
      return ReadUser(ctx_, id);
    case 'g':
      return ReadGroup(ctx_, id);
    case 'e':
      if (!IsUserId(id)) return std::nullopt;
      return RecordDir(ctx_.equipDir).ReadRecord(id);
    default:
      return ReadUser(ctx_, member);
  }
}

// A selection sort that puts all-day entries first: at each place the first all-day entry further
// on is taken at once, otherwise the earliest begin. Begins of 20 and 10 plus an all-day entry
// give the all-day entry, then 10, then 20. Entries with equal begins may change order.
void SortEntries(ScheduleEntries& entries) {
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    if (entries[i].allday) continue;
    size_t chosen = i;
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[j].allday) {
        chosen = j;
        break;
      }
      if (entries[j].begin < entries[chosen].begin) chosen = j;
    }
    if (chosen != i) std::swap(entries[i], entries[chosen]);
  }
}

// Any value but "false", including no value at all, means the 12-hour display; OptionTable reads
// "table" the same way.
bool OptionAmpm(const Record& options) { return options.GetOr("ampm") != "false"; }

bool OptionTable(const Record& options) { return options.GetOr("table") != "false"; }

// No "off" field means indexes 0 and 6 are off, and "none" means no day is. Any other value sets
// each digit 0 to 6 it contains, so "16x" sets 1 and 6 and ignores the rest.
std::array<bool, 7> OptionOffDays(const Record& options) {
  std::array<bool, 7> off{};
  const std::string* value = options.Get("off");
  if (!value) {
    off[0] = off[6] = true;
  } else if (*value != "none") {
    for (char c : *value)
      if (c >= '0' && c <= '6') off[c - '0'] = true;
  }
  return off;
}

int OptionBeginSlot(const Record& options) {
  const std::string* begin = options.Get("begin");
  // Gives 16 when no begin time is stored; OptionEndSlot below gives 40 when no end is stored.
  return begin ? SlotFromTime(*begin) : 16;
}

int OptionEndSlot(const Record& options) {
  const std::string* end = options.Get("end");
  return end ? SlotFromTime(*end) : 40;
}

std::string BuildViewUrl(std::string_view page, std::string_view alternative,
                         std::string_view date, std::string_view disp) {
  // A non-empty alternative takes the page's place, and date and disp are appended only when
  // given, so ("schedule/day", "", "", "2") gives "schedule/day&disp=2".
  std::string url(alternative.empty() ? page : alternative);
  if (!date.empty()) {
    url.append("&date=");
    url.append(date);
  }
  if (!disp.empty()) {
    url.append("&disp=");
    url.append(disp);
  }
  return url;
}

std::string ListReplaceAt(std::string_view list, int index, std::string_view item) {
  std::vector<std::string> elements = ListElements(list);
  // An empty list becomes the item alone; otherwise the element at the clamped index is
  // overwritten.
  if (elements.empty()) return std::string(item);
  elements[ClampIndex(index, elements.size())] = std::string(item);
  return JoinList(elements);
}

std::string ListDuplicateAt(std::string_view list, int index) {
  std::vector<std::string> elements = ListElements(list);
  // The list comes back unchanged when it is empty or already has kMaxDisplayColumns elements.
  // Otherwise the copy goes right after the original, so "a,b" at index 0 gives "a,a,b".
  if (elements.empty() || static_cast<int>(elements.size()) >= kMaxDisplayColumns)
    return std::string(list);
  size_t at = ClampIndex(index, elements.size());
  std::string copy = elements[at];
  elements.insert(elements.begin() + at + 1, copy);
  return JoinList(elements);
}

std::string ListRemoveAt(std::string_view list, int index) {
  std::vector<std::string> elements = ListElements(list);
  // A list with fewer than two elements is returned as it was, so a one-element list keeps its
  // element.
  if (elements.size() < 2) return std::string(list);
  elements.erase(elements.begin() + ClampIndex(index, elements.size()));
  return JoinList(elements);
}

// Makes only the member directory; WriteDay creates the year directories as days are written.
bool CreateMemberDirectory(const RequestContext& ctx, std::string_view member) {
  if (!IsMemberId(member)) return false;
  return MakeDirectory(ScheduleStore(ctx).MemberDirectory(member));
}

void RemoveMemberDirectory(const RequestContext& ctx, std::string_view member) {
  if (!IsMemberId(member)) return;
  std::string dir = ScheduleStore(ctx).MemberDirectory(member);
  dir.pop_back();  // the tree is named without its trailing slash
  RemoveDirectoryTree(dir);
}

}  // namespace corvane

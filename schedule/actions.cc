/*
 * Carries out the schedule module's form actions. ScheduleAction resolves the acting user and
 * dispatches by action name to one handler, with display-list names going through
 * DisplayListAction. Handlers check the posted fields before touching storage and use a
 * ScheduleStore built per call for permissions, reads and writes. False means failure, and Fail
 * puts the message for the page into ctx.actionMessage. Many handlers return true and change
 * nothing when their key fields are missing. Some set query parameters so that the next page shows
 * the new day or the chosen display list.
 */
#include "schedule/actions.h"

#include <string_view>
#include <vector>

#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/users.h"
#include "schedule/entry.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

constexpr const char kNoUser[] = "Error";
constexpr const char kBadTime[] = "時間指定が無効です。";
constexpr const char kBadDate[] = "日付が無効です。";
constexpr const char kBadWeekday[] = "曜日が無効です。";
constexpr const char kNoTitle[] = "タイトルを入力してください。";
constexpr const char kBadTitle[] = "タイトルが無効です。";
constexpr const char kMayNotWrite[] = "書き込みが許可されていません。";
constexpr const char kMayNotDelete[] = "削除できません。";
constexpr const char kMayNotChange[] = "変更できません。";
constexpr const char kBadMember[] = "ID" "が無効です。";
constexpr const char kNotWritten[] = "データ書き込み失敗";
constexpr const char kNotDeleted[] = "データ削除失敗";

bool Fail(RequestContext& ctx, std::string_view message) {
  ctx.actionMessage = std::string(message);
  return false;
}

enum class EntryKind { kTimed, kAllDay, kMemo };

// Only the exact values "allday" and "memo" are special; a missing or unknown addtype means a
// timed entry.
EntryKind KindOf(const FormData& post) {
  std::string type = post.GetOr("addtype");
  if (type == "allday") return EntryKind::kAllDay;
  if (type == "memo") return EntryKind::kMemo;
  return EntryKind::kTimed;
}

std::string TitleOf(const FormData& post) {
  std::string title = post.GetOr("title");
  // Only leading spaces are removed and trailing ones stay, so "  a " becomes "a ". A title of
  // spaces only becomes empty, which the callers refuse.
  size_t first = title.find_first_not_of(' ');
  title.erase(0, first == std::string::npos ? title.size() : first);
  return title;
}

struct Date {
  int year = 0, month = 0, day = 0;
};

// "year", "month" and "day" of the body, when all are there and the date
// exists (31 April and 29 February of a common year do not).
std::optional<Date> PostedDate(const FormData& post) {
  const std::string* year = post.Get("year");
  const std::string* month = post.Get("month");
  const std::string* day = post.Get("day");
  if (!year || !month || !day) return std::nullopt;
  Date date{ParseNumber(*year), ParseNumber(*month), ParseNumber(*day)};
  if (!IsRealDate(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

// "from" and "to" of a timed entry: slots within the day, from before to.
bool PostedTimes(const FormData& post, int* from, int* to) {
  const std::string* fromText = post.Get("from");
  const std::string* toText = post.Get("to");
  if (!fromText || !toText) return false;
  *from = ParseNumber(*fromText);
  *to = ParseNumber(*toText);
  // Checking from at the low end, to at the high end and from below to keeps both within
  // 0..kLastSlot. Equal slots, an empty span, are refused.
  return *from >= 0 && *to <= kLastSlot && *from < *to;
}

std::string Cut(std::string text, int limit) {
  // CutText trims its argument in place, so Cut works on its own by-value copy and leaves the
  // caller's string alone.
  CutText(text, limit);
  return text;
}

// The entry a form describes, written by `user` (title, place, contents,
// category, privacy); times and flags are the caller's.
ScheduleEntry PostedEntry(const RequestContext& ctx, const FormData& post, const std::string& user) {
  ScheduleEntry entry;
  entry.category = ParseNumber(post.GetOr("category"));
  // A category outside 0..kCategoryCount-1 falls back to 0 instead of failing the form.
  if (entry.category < 0 || entry.category >= kCategoryCount) entry.category = 0;
  // Only the exact text "false" makes an entry private; a missing field leaves it open.
  entry.open = post.GetOr("open") != "false";
  entry.place = Cut(post.GetOr("place"), kEntryPlaceLimit);
  entry.contents = Cut(post.GetOr("contents"), kEntryContentsLimit);
  entry.title = Cut(TitleOf(post), kEntryTitleLimit);
  entry.registuser = user;
  // The writer's display name is stored with the entry; it is empty when UserName finds none.
  entry.registusername = Cut(UserName(ctx, user).value_or(""), kEntryRegistNameLimit);
  return entry;
}

// The memo file of the month and day of an eight-digit date.
std::string MemoDateOf(std::string_view date) {
  // Characters 4-5 and 6-7 of the eight-digit text are month and day, so "YYYY0315" reads as month
  // 3, day 15. Callers check the text with IsRealDateText first.
  return FixedMemoDate(ParseNumber(date.substr(4, 2)), ParseNumber(date.substr(6, 2)));
}

bool OptionAction(RequestContext& ctx, const std::string& user) {
  const FormData& post = ctx.post;
  const std::string* begin = post.Get("begin");
  const std::string* end = post.Get("end");
  const std::string* ampm = post.Get("ampm");
  if (!begin || !end || !ampm) return Fail(ctx, kNoUser);
  ScheduleStore store(ctx);
  // A user without an options record starts from an empty one, so the written record then holds
  // only the fields set below.
  Record options = store.ReadOptions(user).value_or(Record());
  int first = ParseNumber(*begin);
  int last = ParseNumber(*end);
  // begin and end are slot numbers, stored as time text by TimeFromSlot. The same range rule as
  // PostedTimes applies, so begin 5 with end 5 fails.
  if (first < 0 || first > kLastSlot || last < 0 || last > kLastSlot || first >= last)
    return Fail(ctx, kBadTime);
  options.Set("begin", TimeFromSlot(first));
  options.Set("end", TimeFromSlot(last));
  // A value other than "true" or "false" keeps what the record already had.
  if (*ampm == "false" || *ampm == "true") options.Set("ampm", *ampm);
  const std::string* table = post.Get("table");
  if (table && (*table == "false" || *table == "true")) options.Set("table", *table);
  std::string off;
  for (int weekday = 0; weekday < 7; ++weekday) {
    // Each checked weekday adds its digit: week0 and week6 checked give "06".
    if (post.GetOr("week" + std::to_string(weekday)) == "true") off += std::to_string(weekday);
  }
  // "none" stands for no day off, so this field is never written empty.
  options.Set("off", off.empty() ? "none" : off);
  if (!store.WriteOptions(user, options)) return Fail(ctx, kNotWritten);
  return true;
}

bool AddAction(RequestContext& ctx, const std::string& user) {
  const FormData& post = ctx.post;
  std::string member = post.GetOr("member");
  // No member means no calendar to write to; the request is a no-op, not an error.
  if (member.empty()) return true;
  std::optional<Date> date = PostedDate(post);
  if (!date) return Fail(ctx, kBadDate);
  // The member names a directory: only the shapes of real calendars pass.
  if (!IsMemberId(member)) return Fail(ctx, kBadMember);
  ScheduleStore store(ctx);
  // The right to write to the member's calendar is checked even for a memo, which is then stored
  // under the writer.
  if (!store.CanWrite(member, user)) return Fail(ctx, kMayNotWrite);
  if (TitleOf(post).empty()) return Fail(ctx, kNoTitle);
  EntryKind kind = KindOf(post);
  int from = 0, to = 0;
  if (kind == EntryKind::kTimed && !PostedTimes(post, &from, &to)) return Fail(ctx, kBadTime);

  ScheduleEntry entry = PostedEntry(ctx, post, user);
  if (kind == EntryKind::kMemo) {
    // A day memo is always the writer's own, whatever calendar he is on.
    entry.memo = true;
    entry.off = post.GetOr("isoff") == "true";
    // FixedMemoDate takes only the month and day, so the posted year plays no part in where the
    // memo is kept.
    if (!store.AddEntry(user, FixedMemoDate(date->month, date->day), entry))
      return Fail(ctx, kNotWritten);
    return true;
  }
  entry.allday = kind == EntryKind::kAllDay;
  entry.begin = from;
  entry.end = to;
  std::string day = DateText8(date->year, date->month, date->day);
  // A timed or all-day entry goes into the member's day file named by the eight-digit date.
  if (!store.AddEntry(member, day, entry)) return Fail(ctx, kNotWritten);
  // The page that follows shows the day of the new entry.
  if (IsMobile(ctx)) {
    // Mobile pages take the date as separate "y", "m" and "d" parameters; other pages take the
    // whole date in "date".
    ctx.query.Set("y", std::to_string(date->year));
    ctx.query.Set("m", std::to_string(date->month));
    ctx.query.Set("d", std::to_string(date->day));
  } else {
    ctx.query.Set("date", day);
  }
  return true;
}

bool DeleteAction(RequestContext& ctx, const std::string& user) {
  const FormData& post = ctx.post;
  const std::string* serial = post.Get("serial");
  // A post without a serial, or one carrying "notdelete", deletes nothing and succeeds.
  if (!serial || post.Has("notdelete")) return true;
  std::string deldate = post.GetOr("deldate");
  if (!IsRealDateText(deldate)) return false;
  std::string member = post.GetOr("member");
  if (!IsMemberId(member)) return Fail(ctx, kBadMember);
  ScheduleStore store(ctx);
  if (!store.CanWrite(member, user)) return Fail(ctx, kMayNotDelete);
  // Memo entries live in the memo file for the date's month and day, not in its day file, so the
  // type decides where the serial is looked up.
  std::string date = post.GetOr("type") == "memo" ? MemoDateOf(deldate) : deldate;
  if (!store.DeleteEntry(member, date, *serial)) return Fail(ctx, kNotDeleted);
  return true;
}

bool EditAction(RequestContext& ctx, const std::string& user) {
  const FormData& post = ctx.post;
  const std::string* serial = post.Get("serial");
  if (!serial) return true;
  std::string deldate = post.GetOr("deldate");
  if (!IsRealDateText(deldate)) return false;
  std::string member = post.GetOr("member");
  if (!IsMemberId(member)) return Fail(ctx, kBadMember);
  ScheduleStore store(ctx);
  // A post carrying "delete" gets the may-not-delete message; any other post gets the
  // may-not-change one.
  if (!store.CanWrite(member, user))
    return Fail(ctx, post.Has("delete") ? kMayNotDelete : kMayNotChange);
  EntryKind kind = KindOf(post);
  // The kind posted for the new entry also locates the old one, so a memo is looked for in its
  // memo file.
  std::string oldDate = kind == EntryKind::kMemo ? MemoDateOf(deldate) : deldate;

  if (!post.Has("modify")) {
    if (!store.DeleteEntry(member, oldDate, *serial)) return Fail(ctx, kNotDeleted);
    return true;
  }

  // Everything is checked before the old entry is touched, and the store
  // keeps the old entry unless the new one was written.
  std::optional<Date> date = PostedDate(post);
  if (!date) return Fail(ctx, kBadDate);
  if (TitleOf(post).empty()) return Fail(ctx, kBadTitle);
  int from = 0, to = 0;
  if (kind == EntryKind::kTimed && !PostedTimes(post, &from, &to)) return Fail(ctx, kBadTime);

  ScheduleEntry entry = PostedEntry(ctx, post, user);
  std::string newDate;
  if (kind == EntryKind::kMemo) {
    entry.memo = true;
    entry.off = post.GetOr("off") == "true";
    newDate = FixedMemoDate(date->month, date->day);
  } else {
    entry.allday = kind == EntryKind::kAllDay;
    entry.begin = from;
    entry.end = to;
    newDate = DateText8(date->year, date->month, date->day);
  }
  // kNotFound means the serial was not in oldDate's file. kNotAdded leaves the switch and falls
  // through to the write-failure message below.
  switch (store.ReplaceEntry(member, oldDate, *serial, newDate, entry)) {
    case ReplaceResult::kReplaced:
      return true;
    case ReplaceResult::kNotFound:
      return Fail(ctx, kNotDeleted);
    case ReplaceResult::kNotAdded:
      break;
  }
  return Fail(ctx, kNotWritten);
}

// The memo a memo form describes and the pseudo-date of its file. False when
// a field is missing (*message stays empty) or wrong (*message says why).
bool PostedMemo(const FormData& post, ScheduleEntry* memo, std::string* date,
                std::string* message) {
  // All six fields must be present, even for a fixed-date memo that never reads the ordinal ones.
  for (const char* name : {"type", "month", "day", "month-ordinal", "week", "weekday"}) {
    if (!post.Has(name)) return false;
  }
  std::string title = TitleOf(post);
  if (title.empty()) {
    *message = kNoTitle;
    return false;
  }
  int month = ParseNumber(post.GetOr("month"));
  // month and day are checked for both memo types, so an ordinal memo also needs a valid month and
  // day.
  int day = ParseNumber(post.GetOr("day"));
  // 29 February is a memo of the leap years; 30 February never comes.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(2000, month)) {
    *message = kBadDate;
    return false;
  }
  memo->memo = true;
  memo->title = Cut(title, kEntryTitleLimit);
  memo->contents = Cut(post.GetOr("contents"), kEntryContentsLimit);
  // This form marks a day off with "on", while AddAction and EditAction compare with "true".
  memo->off = post.GetOr("off") == "on";
  // Any type other than "ordinal" is a memo on a fixed month and day.
  if (post.GetOr("type") != "ordinal") {
    *date = FixedMemoDate(month, day);
    return true;
  }
  int ordinalMonth = ParseNumber(post.GetOr("month-ordinal"));
  if (ordinalMonth < 1 || ordinalMonth > 12) {
    *message = kBadDate;
    return false;
  }
  // The letters name the memo file: only the known ones pass.
  std::string week = post.GetOr("week");
  std::string weekday = post.GetOr("weekday");
  // Only the first letter of week and of weekday is used, so a longer text passes when it starts
  // with a known letter.
  if (week.empty() || weekday.empty() || kOrdinalLetters.find(week[0]) == std::string_view::npos ||
      kWeekdayLetters.find(weekday[0]) == std::string_view::npos) {
    *message = kBadWeekday;
    return false;
  }
  *date = OrdinalMemoDate(ordinalMonth, week[0], weekday[0]);
  return true;
}

bool NewMemoAction(RequestContext& ctx, const std::string& user) {
  ScheduleEntry memo;
  std::string date, message;
  if (!PostedMemo(ctx.post, &memo, &date, &message)) {
    if (message.empty()) return true;  // an incomplete form does nothing
    return Fail(ctx, message);
  }
  // New memos are always written to the acting user's own calendar.
  if (!ScheduleStore(ctx).AddEntry(user, date, memo)) return Fail(ctx, kNotWritten);
  return true;
}

bool MemoEditAction(RequestContext& ctx, const std::string& user) {
  const FormData& post = ctx.post;
  const std::string* deldate = post.Get("deldate");
  const std::string* serial = post.Get("serial");
  if (!deldate || deldate->size() < 8 || !serial) return true;
  ScheduleStore store(ctx);
  // Only memo files: an eight-digit date here would reach a day file.
  if (!IsMemoDate(*deldate)) return Fail(ctx, kNotDeleted);

  if (!post.Has("modify")) {
    if (!store.DeleteEntry(user, *deldate, *serial)) return Fail(ctx, kNotDeleted);
    return true;
  }
  // The new memo is checked in full before the old one is touched.
  ScheduleEntry memo;
  std::string date, message;
  if (!PostedMemo(post, &memo, &date, &message)) {
    // Returning before ReplaceEntry leaves the old memo as it was.
    ctx.actionMessage = message;
    return false;
  }
  // deldate names the old memo's file and date names the new one's, so a single replace can move a
  // memo between a fixed and an ordinal file.
  switch (store.ReplaceEntry(user, *deldate, *serial, date, memo)) {
    case ReplaceResult::kReplaced:
      return true;
    case ReplaceResult::kNotFound:
      return Fail(ctx, kNotDeleted);
    case ReplaceResult::kNotAdded:
      break;
  }
  return Fail(ctx, kNotWritten);
}

// --- Display lists -----------------------------------------------------------

constexpr const char kNoListName[] = "新しい表示設定名を入力してください";
constexpr const char kListsFull[] = "これ以上表示設定を登録できません。";

// A list number as posted, normalised ("007" is 7); nullopt unless digits.
std::optional<std::string> ListNumber(const std::string* text) {
  // Four digits at most keeps numbers within 0..9999, the range SaveList allocates from. Dropping
  // leading zeros makes every spelling name the same "displist" field.
  if (!text || text->empty() || text->size() > 4) return std::nullopt;
  for (char c : *text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::to_string(ParseNumber(*text));
}

// A member list that the views may show: 1..8 calendar ids.
bool IsDisplayList(std::string_view list) {
  std::vector<std::string> members = SplitList(list);
  if (members.empty() || static_cast<int>(members.size()) > kMaxDisplayColumns) return false;
  for (const std::string& member : members)
    if (!IsMemberId(member)) return false;
  return true;
}

bool ChangeList(RequestContext& ctx, const std::string& user) {
  const std::string* list = ctx.query.Get("list");
  std::optional<std::string> disp = ListNumber(ctx.query.Get("disp"));
  if (!list || !disp || !IsDisplayList(*list)) return true;
  ScheduleStore store(ctx);
  Record lists = store.ReadDisplayLists(user).value_or(Record());
  std::string field = "displist" + *disp;
  if (lists.GetOr(field) == *list && lists.Has(field)) return true;
  lists.Set(field, *list);
  if (!store.WriteDisplayLists(user, lists)) return Fail(ctx, kNotWritten);
  return true;
}

// The member id of a user (by name or account), group or facility (by name),
// looked up in that order; exact matches only.
std::optional<std::string> MemberByName(const RequestContext& ctx, const std::string& name) {
  // Users are searched first, so a name shared with a group or facility resolves to the user.
  // Within each kind the first match wins.
  for (const std::string& id : ListedUserIds(ctx)) {
    std::optional<Record> user = ReadUser(ctx, id);
    if (user && (user->GetOr("name") == name || user->GetOr("account") == name)) return id;
  }
  for (const std::string& id : ListedGroupIds(ctx)) {
    std::optional<Record> group = ReadGroup(ctx, id);
    // Group ids get a "g" prefix and facility ids an "e" prefix, which marks the kind of member in
    // the list.
    if (group && group->Has("name") && group->GetOr("name") == name) return "g" + id;
  }
  RecordDir equip(ctx.equipDir);
  // The facility ids come from the "serialno" field of the "serial" record, read with "def" as
  // second argument. Without that record there are no facilities.
  std::optional<Record> listed = equip.ReadRecord("serial", "def");
  for (const std::string& id : SplitList(listed ? listed->GetOr("serialno") : "")) {
    // Only ids starting with a digit are read as facility records, so the "serial" record itself
    // is skipped.
    if (!IsMemberId(id) || id[0] < '0' || id[0] > '9') continue;
    std::optional<Record> facility = equip.ReadRecord(id);
    if (facility && facility->Has("name") && facility->GetOr("name") == name) return "e" + id;
  }
  return std::nullopt;
}

bool AddMember(RequestContext& ctx, const std::string& user) {
  const std::string* name = ctx.post.Get("addmembername");
  std::optional<std::string> disp = ListNumber(ctx.post.Get("disp"));
  // An empty name would match a record that lacks the field.
  if (!name || name->empty() || !disp) return true;
  ScheduleStore store(ctx);
  Record lists = store.ReadDisplayLists(user).value_or(Record());
  std::string field = "displist" + *disp;
  std::string list = lists.GetOr(field);
  // A full list, or a name that matches nobody, leaves the list as it is and still succeeds.
  if (static_cast<int>(SplitList(list).size()) >= kMaxDisplayColumns) return true;
  std::optional<std::string> member = MemberByName(ctx, *name);
  if (!member) return true;
  // Members are joined with commas: adding "g3" to "12" gives "12,g3".
  lists.Set(field, list.empty() ? *member : list + "," + *member);
  if (!store.WriteDisplayLists(user, lists)) return Fail(ctx, kNotWritten);
  return true;
}

bool SaveList(RequestContext& ctx, const std::string& user) {
  std::optional<std::string> disp = ListNumber(ctx.post.Get("disp"));
  const std::string* posted = ctx.post.Get("dispname");
  if (!disp || !posted) return true;
  if (posted->empty()) return Fail(ctx, kNoListName);
  // The name is cut before it is compared with saved names, so a long name matches the saved, cut
  // one.
  std::string name = Cut(*posted, kEntryTitleLimit);
  ScheduleStore store(ctx);
  Record lists = store.ReadDisplayLists(user).value_or(Record());
  // A list the views show as the user alone (none stored, or empty) is
  // saved as that, so that what the page offered to save is saved.
  const std::string* stored = lists.Get("displist" + *disp);
  std::string shown = stored && !stored->empty() ? *stored : user;
  const std::string* list = &shown;
  Record options = store.ReadOptions(user).value_or(Record());

  // A name already saved is saved over; otherwise the first free number.
  int number = 0;
  for (size_t i = 0; i < options.Count() && number == 0; ++i) {
    std::string_view field = options.NameAt(i);
    // Saved names are option fields "dispname<n>", with the list in "displist<n>". Only a number
    // that reads back as the same text counts, so "dispname07" is passed over.
    if (field.substr(0, 8) != "dispname" || options.ValueAt(i) != name) continue;
    int n = ParseNumber(field.substr(8));
    if (n >= 1 && std::to_string(n) == field.substr(8)) number = n;
  }
  bool isNew = number == 0;
  if (isNew) {
    number = 1;
    // The first number with no saved list is taken: with displist1 and displist2 saved, the new
    // list gets 3.
    while (options.Has("displist" + std::to_string(number))) {
      if (++number >= 10000) return Fail(ctx, kListsFull);
    }
  }
  std::string n = std::to_string(number);
  std::string members = *list;
  options.Set("displist" + n, members);
  options.Set("dispname" + n, name);
  // Only a new list is copied into the working lists; saving over an existing name leaves them as
  // they are.
  if (isNew) {
    lists.Set("displist" + n, members);
    if (!store.WriteDisplayLists(user, lists)) return Fail(ctx, kNotWritten);
  }
  // "Disp" in the options records the list in use, and the query's disp makes the next page show
  // it.
  ctx.query.Set("disp", n);
  options.Set("Disp", n);
  if (!store.WriteOptions(user, options)) return Fail(ctx, kNotWritten);
  return true;
}

bool SwitchList(RequestContext& ctx, const std::string& user) {
  std::optional<std::string> disp = ListNumber(ctx.post.Get("disp"));
  if (!disp) return true;
  ScheduleStore store(ctx);
  Record options = store.ReadOptions(user).value_or(Record());
  // The choice is stored even for "0", the number that takes disp out of the query, so the next
  // page gets no list number.
  options.Set("Disp", *disp);
  if (!store.WriteOptions(user, options)) return Fail(ctx, kNotWritten);
  if (*disp == "0") {
    ctx.query.Remove("disp");
    return true;
  }
  ctx.query.Set("disp", *disp);
  // The saved list becomes the working one; the others are dropped.
  Record lists;
  if (const std::string* saved = options.Get("displist" + *disp))
    lists.Set("displist" + *disp, *saved);
  // With no saved list under that number, the working lists are written empty.
  if (!store.WriteDisplayLists(user, lists)) return Fail(ctx, kNotWritten);
  return true;
}

bool DeleteList(RequestContext& ctx, const std::string& user) {
  std::optional<std::string> disp = ListNumber(ctx.post.Get("disp"));
  if (!disp) return true;
  ScheduleStore store(ctx);
  std::optional<Record> options = store.ReadOptions(user);
  // Without an options record nothing is written, yet the query still loses its disp.
  if (options) {
    options->Remove("displist" + *disp);
    options->Remove("dispname" + *disp);
    options->Remove("Disp");
    if (!store.WriteOptions(user, *options)) return Fail(ctx, kNotWritten);
  }
  ctx.query.Remove("disp");
  return true;
}

bool RenameList(RequestContext& ctx, const std::string& user) {
  std::optional<std::string> disp = ListNumber(ctx.post.Get("disp"));
  if (!disp) return true;
  std::string name = Cut(ctx.post.GetOr("dispname"), kEntryTitleLimit);
  if (name.empty()) return Fail(ctx, kNoListName);
  ScheduleStore store(ctx);
  Record options = store.ReadOptions(user).value_or(Record());
  options.Set("dispname" + *disp, name);
  if (!store.WriteOptions(user, options)) return Fail(ctx, kNotWritten);
  return true;
}

}  // namespace

bool DisplayListAction(RequestContext& ctx, std::string_view action, const std::string& user) {
  if (action == "schedule_change") return ChangeList(ctx, user);
  if (action == "schedule_addmember") return AddMember(ctx, user);
  if (action == "schedule_viewsave") return SaveList(ctx, user);
  if (action == "schedule_changedisp") return SwitchList(ctx, user);
  if (action == "schedule_deletedisp") return DeleteList(ctx, user);
  if (action == "schedule_modifydisp") return RenameList(ctx, user);
  return true;
}

std::optional<std::string> ScheduleActingUser(RequestContext& ctx) {
  return IsMobile(ctx) ? ResolveMobileUser(ctx) : ResolveLoginUser(ctx);
}

bool ScheduleAction(RequestContext& ctx, std::string_view action) {
  std::optional<std::string> user = ScheduleActingUser(ctx);
  if (!user) return Fail(ctx, kNoUser);
  // The entry form's "add as new" button posts to the change action.
  if (action == "schedule_edit" && ctx.post.GetOr("submittype") == "add") action = "schedule_add";

  // The rewrite above happens before dispatch, so an "add as new" post goes through AddAction's
  // checks and leaves the old entry alone.
  if (action == "schedule_option") return OptionAction(ctx, *user);
  if (action == "schedule_newmemo") return NewMemoAction(ctx, *user);
  if (action == "schedule_memoedit") return MemoEditAction(ctx, *user);
  if (action == "schedule_add") return AddAction(ctx, *user);
  if (action == "schedule_delete") return DeleteAction(ctx, *user);
  if (action == "schedule_edit") return EditAction(ctx, *user);
  return DisplayListAction(ctx, action, *user);
}

}  // namespace corvane

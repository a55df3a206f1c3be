/*
 * Reads one member's day memos stored under a fixed month-day key and returns their titles,
 * escaped for the page, for the top page's memorial-days block.
 */
#include "schedule/top_blocks.h"

#include "accounts/custom_items.h"
#include "schedule/entry.h"
#include "schedule/store.h"

namespace corvane {

std::vector<std::string> FixedDateMemoTitles(const RequestContext& ctx, std::string_view member,
                                             std::string_view monthDay) {
  std::vector<std::string> titles;
  std::string date = "memo" + std::string(monthDay);
  // The key is checked before any read, so a key like "123" or "12a4" gives no titles.
  if (monthDay.size() != 4) return titles;
  for (char c : monthDay)
    if (c < '0' || c > '9') return titles;
  if (!IsMemberId(member) || !IsMemoDate(date)) return titles;
  for (const ScheduleEntry& memo : ScheduleStore(ctx).ReadDay(member, date)) {
    titles.push_back(memo.title.empty() ? std::string("(無題)") : StoredText(memo.title));
  }
  return titles;
}

}  // namespace corvane

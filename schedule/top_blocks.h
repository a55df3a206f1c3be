// The calendar's blocks of the top page ("today/index"). Today's schedule
// ("topcalendar") is the day view's compact form; the memorial days
// ("mdays") read the fixed-date day memos of today and tomorrow through the
// function here.
#ifndef CORVANE_SCHEDULE_TOP_BLOCKS_H_
#define CORVANE_SCHEDULE_TOP_BLOCKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"

namespace corvane {

// The titles of `member`'s day memos stored under the fixed-date key
// `monthDay` ("MMDD"), in stored order, ready for the page ('<' and '>' as
// entities; an empty title is "(無題)"). Weekday-ordinal memos are not
// read. Empty for a key or member of any other shape.
std::vector<std::string> FixedDateMemoTitles(const RequestContext& ctx, std::string_view member,
                                             std::string_view monthDay);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_TOP_BLOCKS_H_

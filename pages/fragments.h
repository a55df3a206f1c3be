// Small pieces of HTML that every page shares: the label/value row of the
// detail forms, message and confirmation boxes, the Japanese date text, the
// time-of-day lists, the help link and the page-through control. They fix
// the look of all pages, so modules call these instead of writing their own.
//
// Texts handed in (labels, values, messages, form tags) are HTML and are
// written as given: a caller that passes stored or posted text escapes it.
#ifndef CORVANE_PAGES_FRAGMENTS_H_
#define CORVANE_PAGES_FRAGMENTS_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// The shared palette and fonts.
inline constexpr const char* kBandColor = "#4266D3";  // box header band
inline constexpr const char* kBandTextColor = "#ffffff";
inline constexpr const char* kLabelColor = "#ACC1FF";  // label cells, form bands
inline constexpr const char* kLabelTextColor = "#0023A3";
inline constexpr const char* kBodyColor = "#D5E0FF";  // value cells, box bodies
inline constexpr const char* kMessageTextColor = "#000000";
inline constexpr const char* kJapaneseFont = "ＭＳ Ｐゴシック, Osaka, sans-serif";
inline constexpr const char* kButtonFont = "Arial,Helvetica";

// One table row: the label cell (labelWidth %) and the value cell
// (valueWidth %). LabelValueRow uses 20 and 80.
void LabelValueRow(RequestContext& ctx, std::string_view label, std::string_view value);
void LabelValueRowSized(RequestContext& ctx, std::string_view label, std::string_view value, int labelWidth,
                        int valueWidth);

// A centred box of `width` (a text such as "350"): "■ title" band, the
// message, and a "戻る" button that goes back (or closes the pop-up window
// when `close` is set).
void MessageBox(RequestContext& ctx, std::string_view title, std::string_view message, std::string_view width,
                bool close);
// MessageBox titled "ページが開けません。", 350 wide.
void PageErrorBox(RequestContext& ctx, std::string_view message);
void PageErrorBoxInPopup(RequestContext& ctx, std::string_view message, bool close);

// The deletion confirmation box. `formTag` is the opening FORM element (empty:
// no yes-button, only "キャンセル"); `hidden` the form's hidden inputs.
void ConfirmBox(RequestContext& ctx, std::string_view message, std::string_view formTag, std::string_view hidden);

// "2001年4月10日 (火)": each of year, month, day only when greater than 0,
// the weekday only when not empty.
std::string DateText(int year, int month, int day, std::string_view weekday = {});

// Two SELECT lists of times of day (half-hour slots 0..48) joined by "～",
// appended to `out`. `halfHours` off gives whole hours only (values 0, 2 .. 48).
void TimeRangeSelects(int from, int to, bool ampm, bool halfHours, std::string_view nameFrom, std::string_view nameTo,
                      std::string& out);
// TimeRangeSelects named "from" and "to".
void FromToSelects(int from, int to, bool ampm, bool halfHours, std::string& out);

// The address of the manual page for `page` on the maker's site; empty when
// no site is configured.
std::string HelpUrl(const RequestContext& ctx, std::string_view page);
// "<a href=... target="NEW">ヘルプ</a>"; nothing for an empty page name or
// when no site is configured.
void HelpLink(RequestContext& ctx, std::string_view page);

// Page-through control: back arrow (a link when page >= 2), " label p/n ",
// forward arrow (a link when page < pages). Arrow images come from
// `imageFolder`; the URLs are written as given.
void Pager(RequestContext& ctx, std::string_view label, int page, int pages, std::string_view prevUrl,
           std::string_view nextUrl, std::string_view imageFolder);

}  // namespace corvane

#endif  // CORVANE_PAGES_FRAGMENTS_H_

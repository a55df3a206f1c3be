// The whereabouts records and the action that updates them.
#include "schedule/field.h"

#include <cstdio>

#include "accounts/custom_items.h"
#include "accounts/login.h"
#include "accounts/users.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

// Byte limits of the telephone number and its label (the form allows 20
// and 10 characters).
constexpr int kTelLimit = 40;
constexpr int kTitleLimit = 20;

std::string RecordField(int n) { return "record" + std::to_string(n); }

// A place or a contact as stored: a line feed would split the pair, so line
// breaks become spaces; '<' and '>' never reach the store.
std::string DestinationPart(const std::string* posted) {
  if (!posted) return "";
  std::string text = InputText(*posted);
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  CutText(text, kFieldTextLimit);
  return text;
}

// A board time as posted: 0 .. 95 in decimal digits; anything else is not
// taken.
bool IsBoardTime(const std::string& text) {
  if (text.empty() || text.size() > 2) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void PushDestination(Record& record, std::string_view destination) {
  int n = 0;
  for (; n < kFieldHistory; ++n) {
    const std::string* old = record.Get(RecordField(n));
    if (!old || *old == destination) break;
  }
  if (n == kFieldHistory) n = kFieldHistory - 1;
  for (int k = n; k >= 1; --k) record.Set(RecordField(k), record.GetOr(RecordField(k - 1)));
  record.Set(RecordField(0), std::string(destination));
}

std::string BoardTimeLabel(int slot) {
  char label[32];
  if (slot <= 24) {
    std::snprintf(label, sizeof label, "%.2d:%.2d am", slot / 2, (slot % 2) * 30);
  } else {
    std::snprintf(label, sizeof label, "%.2d:%.2d pm", (slot % 24) / 2, (slot % 2) * 30);
  }
  return label;
}

int BoardPageCount(int users) {
  if (users <= kBoardPageSize) return 1;
  return 1 + (users - kBoardPageSize + kBoardPageSize - 1) / kBoardPageSize;
}

bool FieldAction(RequestContext& ctx, std::string_view /*action*/) {
  // "履歴から選択": the page rule shows the history list; nothing is stored.
  if (ctx.post.Has("__field/field_record")) return true;
  if (!ResolveLoginUser(ctx)) return false;
  const std::string* user = ctx.post.Get("userid");
  // The id names the record file: only a user that exists.
  if (!user || !IsDecimalId(*user) || !ReadUser(ctx, *user)) return false;
  RecordDir dir(ctx.fieldDir);
  Record record = dir.ReadRecord(*user).value_or(Record());
  PushDestination(record, DestinationPart(ctx.post.Get("place")) + "\n" + DestinationPart(ctx.post.Get("contact")));
  if (const std::string* tel = ctx.post.Get("tel")) {
    std::string text = InputText(*tel);
    CutText(text, kTelLimit);
    record.Set("tel", text);
  }
  for (const char* field : {"begin", "end"}) {
    const std::string* time = ctx.post.Get(field);
    if (time && IsBoardTime(*time)) record.Set(field, *time);
  }
  if (const std::string* title = ctx.post.Get("title")) {
    std::string text = InputText(*title);
    CutText(text, kTitleLimit);
    record.Set("title", text.empty() ? std::string(" ") : text);
  }
  if (ctx.post.Has("gohome")) {
    record.Set("gohome", "on");
  } else {
    record.Remove("gohome");
  }
  if (ctx.post.Has("return")) {
    record.Set("return", "on");
  } else {
    record.Remove("return");
  }
  if (!dir.WriteRecord(*user, record)) {
    ctx.actionMessage = "行き先が書き込めません。";
    return false;
  }
  return true;
}

}  // namespace corvane

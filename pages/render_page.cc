/*
 * Turns a page name into a template file, reads it line by line and writes each line to the
 * response. Tags between RequestContext::kTagOpen and kTagClose are handed to RenderTag, and
 * conditions decide whether the rest of a line is kept. The path runs RenderPage →
 * TemplateFileName → getline → RenderLine → EvaluateCondition or RenderTag. Any failure sets
 * ctx.pageMessage and returns false, and output already written stays written.
 */
#include "pages/render_page.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pages/global_tags.h"
#include "pages/html.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Strips only spaces and tabs from both ends; other whitespace stays.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "get(name)" / "post(name)" -> name (both read the query string).
std::string_view ParameterName(std::string_view operand, size_t prefix) {
  // Traces "get ( x )": after the prefix "( x )", the '(' is dropped, the text is cut at ')' and
  // trimmed to "x". If ')' is missing, the rest of the text is kept.
  std::string_view rest = TrimBlanks(operand.substr(prefix));
  if (!rest.empty() && rest.front() == '(') rest.remove_prefix(1);
  size_t close = rest.find(')');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  return TrimBlanks(rest);
}

// The value of an operand; nullopt when it names a parameter that is absent.
std::optional<std::string> OperandValue(const RequestContext& ctx, std::string_view operand) {
  // "#5" is the literal "5"; text that matches no prefix is also taken literally.
  if (StartsWith(operand, "#")) return std::string(operand.substr(1));
  std::string_view name;
  if (StartsWith(operand, "get")) {
    name = ParameterName(operand, 3);
  } else if (StartsWith(operand, "post(")) {
    name = ParameterName(operand, 4);
  } else {
    return std::string(operand);
  }
  const std::string* value = ctx.query.Get(name);
  // An absent parameter makes a first operand fail the whole condition; a second operand falls
  // back to "".
  if (!value) return std::nullopt;
  return *value;
}

// "A names B": all, B itself, a group B belongs to, or any facility.
bool Names(const RequestContext& ctx, const std::string& a, const std::string& b) {
  // For a "g" name, B's record in usersGroupDir is read and its "group" list is searched for the
  // rest of A, so "g3" matches when that list holds "3".
  if (a == "all" || a == b) return true;
  if (StartsWith(a, "e")) return true;
  if (!StartsWith(a, "g")) return false;
  std::optional<Record> groups = RecordDir(ctx.usersGroupDir).ReadRecord(b);
  if (!groups) return false;
  return ListIndex(SplitList(groups->GetOr("group")), a.substr(1)) >= 0;
}

// Rejects empty names, "..", a leading slash or backslash, a colon and NUL; subfolders such as
// "schedule/day.html" still pass.
bool UnsafePageName(std::string_view name) {
  return name.empty() || name.find("..") != std::string_view::npos || name.front() == '/' ||
         name.front() == '\\' || name.find(':') != std::string_view::npos ||
         name.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> TemplateFileName(const RequestContext& ctx, std::string_view page) {
  std::string file;
  // Names of two characters or fewer, or not ending in '_', just get ".html", so "a_" gives
  // "a_.html".
  if (page.size() <= 2 || page.back() != '_') {
    file = std::string(page) + ".html";
  } else {
    const std::string* button = nullptr;
    // Only the first posted field, in post order, whose name starts with '_' counts.
    for (size_t i = 0; i < ctx.post.Count(); i++) {
      if (StartsWith(ctx.post.NameAt(i), "_")) {
        button = &ctx.post.NameAt(i);
        break;
      }
    }
    if (button) {
      // "__index" replaces the page name and gives "index.html"; "_edit" on page "user_" gives
      // "user_edit.html".
      if (StartsWith(*button, "__")) {
        file = button->substr(2) + ".html";
      } else {
        file = std::string(page) + button->substr(1) + ".html";
      }
      // A button name may carry a suffix after '#' that is not part of the file.
      size_t hash = file.find('#');
      // "_edit#3" gives "user_edit#3.html", then "user_edit.html"; the cut also removes the
      // original ".html".
      if (hash != std::string::npos) file = file.substr(0, hash) + ".html";
      // A button of "__" or "__#x" leaves only ".html", so it falls back to the page name.
      if (file == ".html") file.clear();
    }
    // With no usable button the '_' is dropped: "user_" gives "user.html".
    if (file.empty()) file = std::string(page.substr(0, page.size() - 1)) + ".html";
  }
  // The check runs on the finished name, so text taken from posted buttons is checked as well.
  if (UnsafePageName(file)) return std::nullopt;
  return file;
}

// The first character is the operator, and the operands split at the first ':'. For example,
// "=get(mode):#edit" holds when query mode is "edit". '$' ignores the second operand, '<' and '>'
// compare atol values (non-numbers count as 0), and unknown operators are false.
bool EvaluateCondition(const RequestContext& ctx, std::string_view condition) {
  if (condition.empty()) return false;
  char op = condition.front();
  std::string_view operands = condition.substr(1);
  size_t colon = operands.find(':');
  std::string_view first = operands.substr(0, colon);
  std::string_view second = colon == std::string_view::npos ? std::string_view() : operands.substr(colon + 1);
  std::optional<std::string> a = OperandValue(ctx, first);
  if (!a) return false;
  std::string b = OperandValue(ctx, second).value_or("");
  switch (op) {
    case '=': return *a == b;
    case '!': return *a != b;
    case '$': return !a->empty();
    case '<': return std::atol(a->c_str()) < std::atol(b.c_str());
    case '>': return std::atol(a->c_str()) > std::atol(b.c_str());
    case '@': return Names(ctx, *a, b);
    default: return false;
  }
}

bool RenderLine(RequestContext& ctx, std::string_view line) {
  const std::string_view open = RequestContext::kTagOpen;
  Response& out = ctx.out;
  while (true) {
    // A negative result means no further tag, and the remaining text is written as is.
    int at = FindText(line, open);
    if (at < 0) break;
    out.Write(line.substr(0, at));
    line.remove_prefix(at + open.size());
    size_t close = line.find(RequestContext::kTagClose);
    // Text before the unclosed tag has already been written when false is returned.
    if (close == std::string_view::npos) {
      ctx.pageMessage = "違法なタグが発見されました。";
      return false;
    }
    // A false condition drops the rest of the line and writes only its line feed; a true one goes
    // on after the ']'.
    if (!line.empty() && line.front() == '?') {
      bool holds = EvaluateCondition(ctx, line.substr(1, close - 1));
      line.remove_prefix(close + 1);
      if (!holds || line.empty()) {
        out.Write("\n");
        return true;
      }
      continue;
    }
    std::string_view name = line.substr(0, close);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    std::string tag(name);  // the line's buffer stays ours while the tag runs
    line.remove_prefix(close + 1);
    RenderTag(ctx, tag);
  }
  out.Write(line);
  out.Write("\n");
  return true;
}

// A file that cannot be opened gives false with the diagnosis in pageMessage; a line with an
// unclosed tag stops reading there.
bool RenderPage(RequestContext& ctx, std::string_view page) {
  std::optional<std::string> file = TemplateFileName(ctx, page);
  // An unsafe name still builds a path from the raw page name, used only in the error message; no
  // file is opened for it.
  std::string path = ctx.templateDir + "/" + (file ? *file : std::string(page));
  // fclose runs on every return because the unique_ptr owns the FILE.
  std::unique_ptr<FILE, int (*)(FILE*)> in(file ? std::fopen(path.c_str(), "rb") : nullptr, std::fclose);
  if (!in) {
    // The page name and the field names come from the request; the error
    // page shows them as text, never as markup.
    ctx.pageMessage = "ファイルが開けません。 :: <br>\"" + EscapeHtml(path) + "\"";
    // Every posted field name is listed, both in pageMessage and directly in the response.
    for (size_t i = 0; i < ctx.post.Count(); i++) {
      char line[64];
      std::snprintf(line, sizeof line, "postdata[%zu] ", i);
      std::string text = line + EscapeHtml(ctx.post.NameAt(i)) + "<BR>\n";
      ctx.pageMessage += text;
      ctx.out.Write(text);
    }
    return false;
  }
  // Lines of any length are read whole: a long line costs memory, never an
  // overflow or a loop.
  char* buf = nullptr;
  size_t cap = 0;
  ssize_t n;
  bool ok = true;
  // getline grows buf as needed and returns the byte count including the line feed; reading stops
  // at end of file or at the first line RenderLine rejects.
  while (ok && (n = getline(&buf, &cap, in.get())) >= 0) {
    std::string_view line(buf, static_cast<size_t>(n));
    // Only '\n' is removed; a '\r' before it stays in the line.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    ok = RenderLine(ctx, line);
  }
  // The buffer is malloc'd by getline, so it is released with free once, after the loop.
  std::free(buf);
  if (!ok) return false;
  return true;
}

}  // namespace corvane

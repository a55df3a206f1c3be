/*
 * Looks up fixed Japanese labels by module key and position. Each module has its own array of
 * words, and kRows pairs a key with an array and its length. Row takes that length from the
 * array's type, so appending a word needs no count edit. WordOfTag splits the "key:index" text of
 * a tag and ParseIndex reads the index. WordOf then scans kRows for the key and bounds-checks the
 * index, answering kWordError for any miss.
 */
#include "pages/words.h"

#include <cstddef>

namespace corvane {
namespace {

// One array per key, index 0 first; pages address the words by position,
// so a word is never inserted or moved, only appended.
constexpr const char* kToday[] = {
    "今日の動き", "ログオフ", "オプション", "ヘルプ", "ログイン", "■ corvane office 用のパスワードを入力してください。",
};
constexpr const char* kMail[] = {
    "メール",
    "フォルダ削除",
    "閉じる",
    "削除するフォルダを選んでください：",
    "一覧",
    "アカウント設定",
    "アドレス帳",
    "編集する項目を選んで下さい：",
    "クイックリスト",
    "名前",
    "アドレス",
    "キャンセル",
    "必要項目を入力して下さい：",
    "新規登録",
    "編集",
    "メール削除",
    "メールインデックスページに戻る",
    "フォルダ内表示",
    "フォルダ作成",
    "フォルダ削除",
    "フォルダ名称変更",
    "フォルダ移動",
    "新規メール作成",
    "メール移動",
    "移動するメールの入っているフォルダを選んでください。：",
    "移動するメールを選んで下さい：",
    "メールのトップへ戻る",
    "保存されました",
    "送信されました",
    "移動するフォルダを選んでください：",
    "フォルダの作成先を選んで下さい：",
    "フォルダの名前を入力してください。：",
    "名称変更するフォルダを選んでください：",
    "新規アドレス作成",
};
constexpr const char* kSchedule[] = {
    "スケジュール", "閉じる", "1日表示", "1ヶ月表示", "オプション", "（表示選択）", "1週間表示", "記念日", "記念日設定",
};
constexpr const char* kTodo[] = {
    "TO DO", "完了リスト一覧", "完了", "仕事設定", "仕事一覧",
};
constexpr const char* kBoard[] = {
    "掲示板",
    "フォルダ削除",
    "閉じる",
    "削除するフォルダを選んでください：",
    "掲示板削除",
    "フォルダ内表示",
    "一覧",
    "発言一覧",
    "掲示板変更",
    "新しい掲示板情報を入力してください（名前は必須です）：",
    "フォルダ移動",
    "移動するフォルダを選んでください：",
    "掲示板移動",
    "移動する掲示板の存在するフォルダを選んでください：",
    "移動する掲示板を選んでください：",
    "フォルダ作成",
    "フォルダの作成先を選んで下さい：",
    "フォルダの名前を入力してください：",
    "URL作成",
    "掲示板の作成先を選んで下さい：",
    "掲示板作成",
    "掲示板情報を入力してください（名前は必須です）：",
    "フォルダ名称変更",
    "名称変更するフォルダを選んでください：",
    "フォルダのならび順変更",
    "フォルダのならび順を変更します：",
    "掲示板のならび順変更",
    "掲示板のならび順を変更します：",
    "スケジュール",
    "検索",
};
constexpr const char* kAddress[] = {
    "アドレス帳",
    "アドレス設定",
    "フォーム編集(追加)",
    "フォーム編集(編集)",
    "フォーム編集",
    "基本フォーム",
    "名前・ふりがな・会社名・ふりがな (社名)・E-mail・Tel",
    "追加フォーム",
    "追加",
    "削除",
    "編集",
    "フォーム編集(削除)",
    "新規アドレス作成",
    "社名リスト",
    "閉じる",
    "一覧",
    "検索",
    "オプション",
    "アドレス一覧",
    "ヘルプ",
    "追加されました",
};
constexpr const char* kBookmark[] = {
    "ブックマーク",
    "フォルダ削除",
    "閉じる",
    "削除するフォルダを選んでください：",
    "URL削除",
    "ヘルプ",
    "フォルダ内表示",
    "一覧",
    "URL変更",
    "新しいURL情報を入力してください（名前とURLは必須です）：",
    "フォルダ移動",
    "移動するフォルダを選んでください：",
    "URL移動",
    "移動するURLの存在するフォルダを選んでください：",
    "フォルダ作成",
    "フォルダの作成先を選んで下さい：",
    "フォルダの名前を入力してください：",
    "URL作成",
    "URLの作成先を選んで下さい：",
    "URL情報を入力してください（名前とURLは必須です）：",
    "フォルダ名称変更",
    "名称変更するフォルダを選んでください：",
    "フォルダのならび順変更",
    "フォルダのならび順を変更します：",
    "URLのならび順変更",
    "URLのならび順を変更します：",
    "検索",
    "移動するURLを選んでください：",
};
constexpr const char* kMemo[] = {
    "メモ帳", "メモ削除", "メモ編集", "メモ一覧", "オプション", "一覧", "新規メモ作成", "メモ作成",
};
constexpr const char* kField[] = {
    "行き先案内板",
    "オプション",
    "外出履歴リスト",
    "ヘルプ",
};
constexpr const char* kFacilities[] = {
    "施設リスト",
    "施設情報",
    "オプション",
    "施設情報表示",
    "施設一覧",
    "施設設定",
    "施設登録削除",
    "フォーム編集",
    "ヘルプ",
    "基本フォーム",
    "名前・ふりがな",
    "追加フォーム",
    "追加",
    "削除",
    "編集",
    "フォーム編集（削除）",
    "フォーム編集（編集）",
    "フォーム編集（追加）",
    "新規施設登録",
};
constexpr const char* kUser[] = {
    "ユーザリスト",
    "自分の情報編集",
    "オプション",
    "ユーザ一覧",
    "ユーザ一覧表示",
    "ユーザ情報",
    "グループ別表示",
    "全員",
    "個人情報表示",
    "個人情報",
    "ユーザ設定",
    "フォーム編集",
    "基本フォーム",
    "名前・ふりがな・パスワード・E-mail・連絡先・外出時連絡先",
    "追加フォーム",
    "ヘルプ",
    "追加",
    "削除",
    "編集",
    "フォーム編集（削除）",
    "フォーム編集（編集）",
    "フォーム編集（追加）",
};
constexpr const char* kGroup[] = {
    "グループリスト",
    "オプション",
    "グループ一覧",
    "グループ一覧表示",
    "グループ情報",
    "グループ設定",
    "グループ登録削除",
    "フォーム編集",
    "ヘルプ",
    "基本フォーム",
    "名前・ふりがな",
    "追加フォーム",
    "追加",
    "削除",
    "編集",
    "フォーム編集（削除）",
    "フォーム編集（編集）",
    "フォーム編集（追加）",
    "新規グループ登録",
};

// One module's entry in kRows: the key matched against the tag text, a pointer to the module's
// first word, and the number of words, which is the bound WordOf checks.
struct WordRow {
  const char* key;
  const char* const* words;
  int count;
};

// N is deduced from the array reference, so count is always the real array length; passing a plain
// pointer would not compile.
template <size_t N>
constexpr WordRow Row(const char* key, const char* const (&words)[N]) {
  return {key, words, static_cast<int>(N)};
}

// Keys must stay distinct, because WordOf takes the first row whose key matches.
constexpr WordRow kRows[] = {
    Row("today", kToday),       Row("mail", kMail),
    Row("schedule", kSchedule), Row("todo", kTodo),
    Row("board", kBoard),       Row("address", kAddress),
    Row("bookmark", kBookmark), Row("memo", kMemo),
    Row("field", kField),       Row("facilities", kFacilities),
    Row("user", kUser),         Row("group", kGroup),
};

// A decimal index with an optional sign; nothing else is an index.
bool ParseIndex(std::string_view text, int* index) {
  bool negative = false;
  // One leading '+' or '-' is accepted; "-1" parses here and is then refused by WordOf's range
  // check.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Six digits at most keeps n at or below 999999, so the sum below cannot overflow int. An empty
  // text, or a lone sign, is no index.
  if (text.empty() || text.size() > 6) return false;
  int n = 0;
  for (char c : text) {
    // Any non-digit, including a space or a second sign, refuses the whole text.
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *index = negative ? -n : n;
  return true;
}

}  // namespace

std::string WordOf(std::string_view key, int index) {
  for (const WordRow& row : kRows) {
    if (key != row.key) continue;
    // A known key with a bad index returns the error at once instead of going on with the scan.
    if (index < 0 || index >= row.count) return kWordError;
    return row.words[index];
  }
  return kWordError;
}

std::string WordOfTag(std::string_view keyAndIndex) {
  // Only the first colon splits: "mail:2" gives key "mail" and index 2, while "a:b:1" leaves "b:1"
  // as the index text, which fails to parse.
  size_t colon = keyAndIndex.find(':');
  if (colon == std::string_view::npos) return kWordError;
  int index = 0;
  // "mail:" has an empty index text and fails here; it does not mean index 0.
  if (!ParseIndex(keyAndIndex.substr(colon + 1), &index)) return kWordError;
  return WordOf(keyAndIndex.substr(0, colon), index);
}

}  // namespace corvane

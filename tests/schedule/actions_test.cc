// The calendar's form submissions: entries, day memos, view options and
// display lists, with their messages, run in-process over a throw-away
// data directory.
#include "schedule/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "accounts/groups.h"
#include "accounts/login.h"
#include "schedule/entry.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Collects titles in the order the store returns them, so tests can compare a day's contents and
// order in one assertion.
std::vector<std::string> Titles(const ScheduleEntries& entries) {
  std::vector<std::string> titles;
  for (const ScheduleEntry& entry : entries) titles.push_back(entry.title);
  return titles;
}

// Each test gets its own AccountsHome data directory, and a ScheduleStore over the same context,
// so assertions read back exactly what the actions wrote.
class ScheduleActionsTest : public ::testing::Test {
 protected:
  // The store is built from home.ctx, which is ready only because home is declared before store;
  // reordering the two fields would hand the store an unbuilt context.
  ScheduleActionsTest() : store(home.ctx) {
    // The ids these return are used as calendar member ids; a group calendar is "g" followed by
    // the group id.
    admin = home.AddUser("admin", "管理者", "kanri");
    alice = home.AddUser("alice", "山田花子", "yamada");
    bob = home.AddUser("bob", "Bob", "bob");
    sales = home.AddGroup("営業", "eigyou");
    // Alice's membership is what lets her write the "g" + sales calendar; bob stays outside every
    // group unless a test adds him.
    JoinGroup(home.ctx, alice, sales);
  }

  // Runs one action as `user` (none: nobody logged in) with a fresh request.
  bool Run(const std::string& action, const Fields& post, std::optional<std::string> user,
           const Fields& query = {}) {
    home.NewRequest();
    // Login is set before the fields, and the action runs last, after both post and query are
    // filled.
    home.LoginAs(std::move(user));
    for (const auto& [name, value] : post) home.ctx.post.Set(name, value);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    // The returned bool is what the tests check; the message is left in the context for Message().
    return ScheduleAction(home.ctx, action);
  }
  // Read it right after Run, because the next Run starts a new request and changes it.
  const std::string& Message() const { return home.ctx.actionMessage; }

  // A complete add form for a timed entry of alice's on 5 Jan 2024, 10:00-11:00.
  static Fields AddForm(const std::string& member) {
    // "from" and "to" count half hours from midnight: 20 × 30 min is 10:00 and 22 is 11:00.
    return {{"member", member}, {"title", "会議"}, {"year", "2024"}, {"month", "1"},
            {"day", "5"},       {"from", "20"},    {"to", "22"},      {"category", "1"}};
  }
  // Replaces the first field of that name or appends it. The form is taken by value, so a base
  // form is never changed, and calls can be nested to set several fields.
  static Fields With(Fields fields, const std::string& name, const std::string& value) {
    for (auto& field : fields) {
      if (field.first == name) {
        field.second = value;
        return fields;
      }
    }
    fields.emplace_back(name, value);
    return fields;
  }
  // Drops every field of that name, which models a field missing from the form as opposed to one
  // sent empty.
  static Fields Without(Fields fields, const std::string& name) {
    std::erase_if(fields, [&](const auto& field) { return field.first == name; });
    return fields;
  }

  AccountsHome home;
  ScheduleStore store;
  std::string admin, alice, bob, sales;
};

TEST_F(ScheduleActionsTest, NobodyLoggedInIsAnError) {
  // A known action and an unknown one both fail the same way with nobody logged in, so the login
  // check comes before the action name is looked at.
  EXPECT_FALSE(Run("schedule_add", AddForm("1"), std::nullopt));
  EXPECT_EQ(Message(), "Error");
  EXPECT_FALSE(Run("schedule_anything", {}, std::nullopt));
  EXPECT_EQ(Message(), "Error");
  EXPECT_TRUE(store.ReadDay("1", "20240105").empty());
}

TEST_F(ScheduleActionsTest, UnknownActionsSucceedDoingNothing) {
  // An unknown name returns true with an empty message and ignores a complete add form.
  EXPECT_TRUE(Run("schedule_nonsense", AddForm(alice), alice));
  EXPECT_EQ(Message(), "");
  EXPECT_TRUE(store.ReadDay(alice, "20240105").empty());
}

// --- schedule_add ---------------------------------------------------------------

TEST_F(ScheduleActionsTest, AddStoresTheEntryAndShowsItsDay) {
  Fields form = AddForm(alice);
  form.emplace_back("place", "会議室");
  form.emplace_back("contents", "議題\n予算");
  // "open" set to "false" makes the entry private; "work" is not an add field and must not stop
  // the add.
  form.emplace_back("open", "false");
  form.emplace_back("work", "ignored");
  ASSERT_TRUE(Run("schedule_add", form, alice)) << Message();
  // On success the action puts the eight-digit yyyymmdd date in the query, so the page that
  // follows shows that day.
  EXPECT_EQ(home.ctx.query.GetOr("date"), "20240105");
  ScheduleEntries day = store.ReadDay(alice, "20240105");
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0].title, "会議");
  EXPECT_EQ(day[0].begin, 20);
  EXPECT_EQ(day[0].end, 22);
  EXPECT_EQ(day[0].category, 1);
  EXPECT_EQ(day[0].place, "会議室");
  EXPECT_EQ(day[0].contents, "議題\n予算");
  EXPECT_FALSE(day[0].open);
  EXPECT_FALSE(day[0].allday);
  // The writer's id and display name come from the logged-in account, not from the form.
  EXPECT_EQ(day[0].registuser, alice);
  EXPECT_EQ(day[0].registusername, "山田花子");
}

TEST_F(ScheduleActionsTest, AddRefusals) {
  struct Case {
    Fields form;
    std::string message;
  };
  // An empty message marks a form that must succeed. The date cases cover 31 April, 29 February
  // 2023 (not a leap year), month 13, day 0 and a missing year. Bob, admin and a group alice is
  // not in may not write. A path-like member and "all" are rejected as ids. Blank and missing
  // titles fail, and so do times where "to" equals or precedes "from", "to" is past 48, or "from"
  // is negative or missing.
  const Case cases[] = {
      {With(AddForm(alice), "day", "31"), ""},  // 31 January exists
      {With(With(AddForm(alice), "month", "4"), "day", "31"), "日付が無効です。"},
      {With(With(With(AddForm(alice), "year", "2023"), "month", "2"), "day", "29"),
       "日付が無効です。"},
      {With(AddForm(alice), "month", "13"), "日付が無効です。"},
      {With(AddForm(alice), "day", "0"), "日付が無効です。"},
      {Without(AddForm(alice), "year"), "日付が無効です。"},
      {AddForm(bob), "書き込みが許可されていません。"},
      {AddForm(admin), "書き込みが許可されていません。"},
      {AddForm("g" + sales + "9"), "書き込みが許可されていません。"},
      {AddForm("../" + alice), "IDが無効です。"},
      {AddForm("all"), "IDが無効です。"},
      {With(AddForm(alice), "title", ""), "タイトルを入力してください。"},
      {With(AddForm(alice), "title", "   "), "タイトルを入力してください。"},
      {Without(AddForm(alice), "title"), "タイトルを入力してください。"},
      {With(AddForm(alice), "to", "20"), "時間指定が無効です。"},
      {With(AddForm(alice), "to", "10"), "時間指定が無効です。"},
      {With(AddForm(alice), "to", "49"), "時間指定が無効です。"},
      {With(AddForm(alice), "from", "-2"), "時間指定が無効です。"},
      {Without(AddForm(alice), "from"), "時間指定が無効です。"},
      {With(AddForm(alice), "addtype", "other"), ""},  // an unknown type is a timed entry
  };
  // Each case runs in a fresh request, so a message never carries over, and success must go with
  // an empty message.
  for (const Case& c : cases) {
    bool ok = Run("schedule_add", c.form, alice);
    EXPECT_EQ(ok, c.message.empty()) << c.message;
    EXPECT_EQ(Message(), c.message);
  }
  // Only the two good forms were stored.
  EXPECT_EQ(store.ReadDay(alice, "20240131").size(), 1u);
  // The 31 January case and the "other" addtype case are the two that were stored; the second one
  // landed on the 5th.
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 1u);
  EXPECT_TRUE(store.ReadDay(bob, "20240105").empty());
  EXPECT_TRUE(store.ReadDay(admin, "20240105").empty());
}

TEST_F(ScheduleActionsTest, AddWithoutMemberDoesNothing) {
  // An empty or missing member makes the add a no-op that still returns true.
  EXPECT_TRUE(Run("schedule_add", With(AddForm(alice), "member", ""), alice));
  EXPECT_TRUE(Run("schedule_add", Without(AddForm(alice), "member"), alice));
  EXPECT_EQ(Message(), "");
  // With no "date" in the query, the page does not jump to a day.
  EXPECT_FALSE(home.ctx.query.Has("date"));
}

// Slot 0 (midnight) is a valid start. An all-day add needs neither "from" nor "to" and stores 0
// for both.
TEST_F(ScheduleActionsTest, AddFromMidnightAndAllDay) {
  ASSERT_TRUE(Run("schedule_add", With(AddForm(alice), "from", "0"), alice));
  ASSERT_TRUE(Run("schedule_add",
                  Without(Without(With(AddForm(alice), "addtype", "allday"), "from"), "to"), alice));
  ScheduleEntries day = store.ReadDay(alice, "20240105");
  ASSERT_EQ(day.size(), 2u);
  // Entries are read back in the order they were added: the timed one first, then the all-day one.
  EXPECT_EQ(day[0].begin, 0);
  EXPECT_EQ(day[0].end, 22);
  EXPECT_TRUE(day[1].allday);
  EXPECT_EQ(day[1].begin, 0);
  EXPECT_EQ(day[1].end, 0);
}

// The facility calendar "e3" takes bookings from anyone logged in, and an overlapping second
// booking is not refused. The group calendar accepts only its members.
TEST_F(ScheduleActionsTest, FacilitiesAreOpenGroupsToTheirMembers) {
  EXPECT_TRUE(Run("schedule_add", AddForm("e3"), bob)) << Message();
  EXPECT_TRUE(Run("schedule_add", AddForm("e3"), alice)) << Message();
  EXPECT_EQ(store.ReadDay("e3", "20240105").size(), 2u);  // both bookings stand
  EXPECT_TRUE(Run("schedule_add", AddForm("g" + sales), alice)) << Message();
  EXPECT_FALSE(Run("schedule_add", AddForm("g" + sales), bob));
  EXPECT_EQ(Message(), "書き込みが許可されていません。");
  EXPECT_EQ(store.ReadDay("g" + sales, "20240105").size(), 1u);
}

TEST_F(ScheduleActionsTest, AMemoGoesToTheWritersOwnMemoFile) {
  // A memo is stored under the writer's own id, not the form's member, and under "memo" plus MMDD,
  // so the year plays no part in the key.
  Fields form = With(Without(Without(AddForm("g" + sales), "from"), "to"), "addtype", "memo");
  // "isoff" marks the memo as a day off.
  form.emplace_back("isoff", "true");
  ASSERT_TRUE(Run("schedule_add", form, alice)) << Message();
  EXPECT_TRUE(store.ReadDay("g" + sales, "20240105").empty());
  ScheduleEntries memos = store.ReadDay(alice, "memo0105");
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_TRUE(memos[0].memo);
  EXPECT_TRUE(memos[0].off);
  EXPECT_EQ(memos[0].begin, 0);
}

TEST_F(ScheduleActionsTest, AFullDayRefusesTheEntry) {
  // kMaxDayEntries adds fill the day. The next add fails with the write-failure message, and the
  // count stays at 30, so the limit is 30.
  for (int i = 0; i < kMaxDayEntries; ++i) ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  EXPECT_FALSE(Run("schedule_add", AddForm(alice), alice));
  EXPECT_EQ(Message(), "データ書き込み失敗");
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 30u);
}

TEST_F(ScheduleActionsTest, EditWithSubmitTypeAddIsAnAdd) {
  Fields form = AddForm(alice);
  form.emplace_back("submittype", "add");
  form.emplace_back("serial", "0");
  form.emplace_back("deldate", "20240105");
  // The first add puts an entry at serial 0, so the edit's serial and deldate point at a real
  // entry that must survive.
  ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  ASSERT_TRUE(Run("schedule_edit", form, alice)) << Message();
  EXPECT_EQ(home.ctx.query.GetOr("date"), "20240105");
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 2u);  // added, nothing replaced
  // A failed add inside an edit reports the add's title message, not the edit's own title message
  // used elsewhere.
  EXPECT_FALSE(Run("schedule_edit", With(form, "title", ""), alice));
  EXPECT_EQ(Message(), "タイトルを入力してください。");  // the add's own message
}

// For a handset browser with the login not yet resolved, the user comes from the "id" query token.
// The day goes back as separate y, m and d values instead of "date", and month "03" comes back as
// "3".
TEST_F(ScheduleActionsTest, HandsetsActAsTheirTokensUserAndGetTheDayBack) {
  home.NewRequest();
  home.ctx.browserClass = "DoCoMo/2.0";
  home.ctx.loginResolved = false;
  home.ctx.query.Set("id", LoginToken(alice));
  for (const auto& [name, value] : With(AddForm(alice), "month", "03")) home.ctx.post.Set(name, value);
  ASSERT_TRUE(ScheduleAction(home.ctx, "schedule_add")) << Message();
  EXPECT_EQ(home.ctx.query.GetOr("y"), "2024");
  EXPECT_EQ(home.ctx.query.GetOr("m"), "3");
  EXPECT_EQ(home.ctx.query.GetOr("d"), "5");
  EXPECT_FALSE(home.ctx.query.Has("date"));
  EXPECT_EQ(store.ReadDay(alice, "20240305").size(), 1u);

  // Without a valid token a handset has no user, even with a login cookie.
  home.NewRequest();
  // The login cookie is set here, but the bad token still leaves the handset with no user.
  home.ctx.browserClass = "DoCoMo/2.0";
  home.LoginAs(alice);
  home.ctx.query.Set("id", "garbage");
  EXPECT_FALSE(ScheduleAction(home.ctx, "schedule_add"));
  EXPECT_EQ(Message(), "Error");
}

// --- schedule_delete -------------------------------------------------------------

TEST_F(ScheduleActionsTest, DeleteRemovesTheEntry) {
  // Two adds give serials "0" and "1" on the same day.
  ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  Fields del = {{"deldate", "20240105"}, {"serial", "0"}, {"member", alice}};
  // A "notdelete" field turns the request into a cancel that returns true and removes nothing.
  EXPECT_TRUE(Run("schedule_delete", With(del, "notdelete", "on"), alice));  // the cancel button
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 2u);
  EXPECT_TRUE(Run("schedule_delete", del, alice)) << Message();
  ScheduleEntries day = store.ReadDay(alice, "20240105");
  ASSERT_EQ(day.size(), 1u);
  // The remaining entry keeps serial "1"; serials are not renumbered after a delete.
  EXPECT_EQ(day[0].serial, "1");
  // Serial 0 is gone now, so deleting it again fails.
  EXPECT_FALSE(Run("schedule_delete", del, alice));
  EXPECT_EQ(Message(), "データ削除失敗");
}

TEST_F(ScheduleActionsTest, DeleteRefusals) {
  ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  struct Case {
    Fields form;
    bool ok;
    std::string message;
  };
  const Fields del = {{"deldate", "20240105"}, {"serial", "0"}, {"member", alice}};
  // A missing serial returns true and does nothing. A missing deldate, a seven-digit deldate or a
  // path-like deldate fails with no message. A missing or path-like member is an id error. Bob's
  // calendar cannot be deleted from by alice. Her group has no entry at serial 0, so that case
  // fails as a delete failure.
  const Case cases[] = {
      {Without(del, "serial"), true, ""},
      {Without(del, "deldate"), false, ""},
      {With(del, "deldate", "2024015"), false, ""},
      {With(del, "deldate", "../../0105"), false, ""},
      {Without(del, "member"), false, "IDが無効です。"},
      {With(del, "member", "../" + alice), false, "IDが無効です。"},
      {With(del, "member", bob), false, "削除できません。"},
      {With(del, "member", "g" + sales), false, "データ削除失敗"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("schedule_delete", c.form, alice), c.ok) << c.message;
    EXPECT_EQ(Message(), c.message);
  }
  // After all the cases, alice's one entry is still there.
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 1u);
}

TEST_F(ScheduleActionsTest, DeleteOfAMemoUsesTheMonthAndDay) {
  Fields memo = With(Without(Without(AddForm(alice), "from"), "to"), "addtype", "memo");
  ASSERT_TRUE(Run("schedule_add", memo, alice));
  ASSERT_EQ(store.ReadDay(alice, "memo0105").size(), 1u);
  // With "type" memo, only the month and day of deldate are used, so the year 2030 still finds
  // memo0105.
  EXPECT_TRUE(Run("schedule_delete",
                  {{"deldate", "20300105"}, {"serial", "0"}, {"member", alice}, {"type", "memo"}},
                  alice))
      << Message();
  EXPECT_TRUE(store.ReadDay(alice, "memo0105").empty());
}

// --- schedule_edit ----------------------------------------------------------------

class ScheduleEditTest : public ScheduleActionsTest {
 protected:
  void SetUp() override {
    // Every edit test starts from one entry titled "old" at serial 0 on 5 Jan 2024.
    ASSERT_TRUE(Run("schedule_add", With(AddForm(alice), "title", "old"), alice));
  }
  // The "modify" field makes the edit a change; without it the same form deletes the entry.
  Fields EditForm() const {
    Fields form = With(AddForm(alice), "title", "new");
    form.emplace_back("serial", "0");
    form.emplace_back("deldate", "20240105");
    form.emplace_back("modify", "変更");
    return form;
  }
};

TEST_F(ScheduleEditTest, ChangeInPlace) {
  // "from" 2 is 01:00; the entry is changed in place and no second one appears.
  ASSERT_TRUE(Run("schedule_edit", With(EditForm(), "from", "2"), alice))
      << Message();
  ScheduleEntries day = store.ReadDay(alice, "20240105");
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0].title, "new");
  EXPECT_EQ(day[0].begin, 2);
}

// "there" is added first, so the moved entry lands after it on the 6th and takes the next serial,
// "1".
TEST_F(ScheduleEditTest, ChangingTheDateMovesTheEntry) {
  ASSERT_TRUE(Run("schedule_add", With(With(AddForm(alice), "day", "6"), "title", "there"), alice));
  ASSERT_TRUE(Run("schedule_edit", With(EditForm(), "day", "6"), alice)) << Message();
  EXPECT_TRUE(store.ReadDay(alice, "20240105").empty());
  ScheduleEntries day = store.ReadDay(alice, "20240106");
  EXPECT_EQ(Titles(day), (std::vector<std::string>{"there", "new"}));
  EXPECT_EQ(day[1].serial, "1");
}

TEST_F(ScheduleEditTest, WithoutModifyTheEntryIsDeleted) {
  Fields form = Without(EditForm(), "modify");
  ASSERT_TRUE(Run("schedule_edit", form, alice)) << Message();
  EXPECT_TRUE(store.ReadDay(alice, "20240105").empty());
}

// Each case must leave the single "old" entry unchanged. A missing serial returns true and does
// nothing. A missing deldate fails with no message. Bob's calendar gives a change refusal, or a
// delete refusal when "delete" is on. Day 32 and a missing month are bad dates. A blank title gets
// the edit's own title message. "to" 19 comes before "from" 20. Serial 5 does not exist, so the
// delete step fails.
TEST_F(ScheduleEditTest, RefusalsLeaveTheEntryAsItWas) {
  struct Case {
    Fields form;
    bool ok;
    std::string message;
  };
  const Case cases[] = {
      {Without(EditForm(), "serial"), true, ""},
      {Without(EditForm(), "deldate"), false, ""},
      {Without(EditForm(), "member"), false, "IDが無効です。"},
      {With(EditForm(), "member", bob), false, "変更できません。"},
      {With(With(EditForm(), "member", bob), "delete", "on"), false, "削除できません。"},
      {With(EditForm(), "day", "32"), false, "日付が無効です。"},
      {Without(EditForm(), "month"), false, "日付が無効です。"},
      {With(EditForm(), "title", "  "), false, "タイトルが無効です。"},
      {With(EditForm(), "to", "19"), false, "時間指定が無効です。"},
      {With(EditForm(), "serial", "5"), false, "データ削除失敗"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("schedule_edit", c.form, alice), c.ok) << c.message;
    EXPECT_EQ(Message(), c.message);
    ScheduleEntries day = store.ReadDay(alice, "20240105");
    ASSERT_EQ(day.size(), 1u) << c.message;
    EXPECT_EQ(day[0].title, "old") << c.message;
  }
}

TEST_F(ScheduleEditTest, AFailedMoveKeepsTheEntry) {
  // The target day is full: the change must not cost the entry.
  for (int i = 0; i < kMaxDayEntries; ++i)
    ASSERT_TRUE(Run("schedule_add", With(AddForm(alice), "day", "6"), alice));
  // The target day already holds the limit, so writing the moved entry fails.
  EXPECT_FALSE(Run("schedule_edit", With(EditForm(), "day", "6"), alice));
  EXPECT_EQ(Message(), "データ書き込み失敗");
  // The old entry is still on the 5th after the failed write, so a move never loses the entry.
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240105")), (std::vector<std::string>{"old"}));
  EXPECT_EQ(store.ReadDay(alice, "20240106").size(), 30u);
}

TEST_F(ScheduleEditTest, AChangeWithinAFullDayWorks) {
  // Starting from 1 tops up SetUp's entry to exactly kMaxDayEntries on the 5th.
  for (int i = 1; i < kMaxDayEntries; ++i) ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  ASSERT_TRUE(Run("schedule_edit", EditForm(), alice)) << Message();
  ScheduleEntries day = store.ReadDay(alice, "20240105");
  EXPECT_EQ(day.size(), 30u);
  // Even on a full day the change succeeds, and the changed entry ends up last in the day.
  EXPECT_EQ(day.back().title, "new");
}

TEST_F(ScheduleEditTest, GroupMembersChangeGroupEntriesAndTheWriterIsUpdated) {
  ASSERT_TRUE(Run("schedule_add", With(AddForm("g" + sales), "title", "g-old"), alice));
  Fields form = With(EditForm(), "member", "g" + sales);
  // Bob is not in the group yet, so the change is refused.
  EXPECT_FALSE(Run("schedule_edit", form, bob));
  EXPECT_EQ(Message(), "変更できません。");
  JoinGroup(home.ctx, bob, sales);
  ASSERT_TRUE(Run("schedule_edit", form, bob)) << Message();
  ScheduleEntries day = store.ReadDay("g" + sales, "20240105");
  ASSERT_EQ(day.size(), 1u);
  // A successful edit records the editor, not the original writer, as the entry's writer.
  EXPECT_EQ(day[0].registuser, bob);
  EXPECT_EQ(day[0].registusername, "Bob");
}

// --- schedule_option --------------------------------------------------------------

TEST_F(ScheduleActionsTest, OptionsAreSaved) {
  // begin and end are half-hour slots, stored as HHMMSS: 14 becomes 070000 and 44 becomes 220000.
  // Checked weekdays are stored as their digits, so week0 and week6 give "06", and week3 "false"
  // is left out.
  Fields form = {{"begin", "14"}, {"end", "44"}, {"ampm", "false"}, {"table", "false"},
                 {"week0", "true"}, {"week6", "true"}, {"week3", "false"}};
  ASSERT_TRUE(Run("schedule_option", form, alice)) << Message();
  Record options = store.ReadOptions(alice).value();
  EXPECT_EQ(options.GetOr("begin"), "070000");
  EXPECT_EQ(options.GetOr("end"), "220000");
  EXPECT_EQ(options.GetOr("ampm"), "false");
  EXPECT_EQ(options.GetOr("table"), "false");
  EXPECT_EQ(options.GetOr("off"), "06");

  // Other values leave ampm and table as they were; no weekday gives "none".
  ASSERT_TRUE(Run("schedule_option", {{"begin", "0"}, {"end", "48"}, {"ampm", "on"}, {"table", ""}},
                  alice));
  // In the second save, begin 0 gives 000000 and end 48 gives 240000. "on" and "" are neither true
  // nor false, so ampm and table keep the stored "false", and no week fields gives "none".
  options = store.ReadOptions(alice).value();
  EXPECT_EQ(options.GetOr("begin"), "000000");
  EXPECT_EQ(options.GetOr("end"), "240000");
  EXPECT_EQ(options.GetOr("ampm"), "false");
  EXPECT_EQ(options.GetOr("table"), "false");
  EXPECT_EQ(options.GetOr("off"), "none");
}

TEST_F(ScheduleActionsTest, OptionRefusals) {
  // A missing begin, end or ampm gives "Error". A begin not before end, a negative begin or an end
  // past 48 gives the time message.
  const std::pair<Fields, std::string> cases[] = {
      {{{"end", "40"}, {"ampm", "true"}}, "Error"},
      {{{"begin", "16"}, {"ampm", "true"}}, "Error"},
      {{{"begin", "16"}, {"end", "40"}}, "Error"},
      {{{"begin", "40"}, {"end", "40"}, {"ampm", "true"}}, "時間指定が無効です。"},
      {{{"begin", "41"}, {"end", "40"}, {"ampm", "true"}}, "時間指定が無効です。"},
      {{{"begin", "-1"}, {"end", "40"}, {"ampm", "true"}}, "時間指定が無効です。"},
      {{{"begin", "16"}, {"end", "49"}, {"ampm", "true"}}, "時間指定が無効です。"},
  };
  for (const auto& [form, message] : cases) {
    EXPECT_FALSE(Run("schedule_option", form, alice));
    EXPECT_EQ(Message(), message);
  }
  // An empty optional means the options were never written by any of the cases.
  EXPECT_FALSE(store.ReadOptions(alice));
}

// --- Day memos ----------------------------------------------------------------------

Fields MemoForm() {
  // The "normal" type uses month and day. The ordinal fields are also filled so that each refusal
  // case changes just one field.
  return {{"type", "normal"}, {"month", "5"},   {"day", "5"},          {"month-ordinal", "5"},
          {"week", "1"},      {"weekday", "M"}, {"title", "こどもの日"}, {"contents", "休み"}};
}

TEST_F(ScheduleActionsTest, NewMemoOfAFixedDate) {
  // An "off" memo by admin makes IsHoliday report 5 May 2024 as a holiday.
  ASSERT_TRUE(Run("schedule_newmemo", With(MemoForm(), "off", "on"), admin)) << Message();
  ScheduleEntries memos = store.ReadDay(admin, "memo0505");
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_TRUE(memos[0].memo);
  EXPECT_TRUE(memos[0].off);
  EXPECT_EQ(memos[0].title, "こどもの日");
  EXPECT_EQ(memos[0].contents, "休み");
  EXPECT_TRUE(store.IsHoliday(2024, 5, 5, WeekdayOf(2024, 5, 5)));
}

TEST_F(ScheduleActionsTest, NewMemoOfAnOrdinalWeekday) {
  // The ordinal key is "memo", the two-digit month-ordinal, the week value and the weekday's first
  // letter, so this form gives memo05lM. Without "off" the memo is not a day off.
  Fields form = With(With(With(MemoForm(), "type", "ordinal"), "week", "l"), "weekday", "Monday");
  ASSERT_TRUE(Run("schedule_newmemo", form, alice)) << Message();
  EXPECT_EQ(store.ReadDay(alice, "memo05lM").size(), 1u);
  EXPECT_FALSE(store.ReadDay(alice, "memo05lM")[0].off);
  EXPECT_TRUE(store.ReadDay(alice, "memo0505").empty());
}

TEST_F(ScheduleActionsTest, NewMemoRefusals) {
  const Fields ordinal = With(MemoForm(), "type", "ordinal");
  // An empty expected message means the form must succeed, so the incomplete forms return true
  // while writing nothing. February 30 is refused. The ordinal cases refuse month-ordinal 13, and
  // an empty or odd week or weekday gives the weekday message.
  const std::pair<Fields, std::string> cases[] = {
      {Without(MemoForm(), "type"), ""},
      {Without(MemoForm(), "weekday"), ""},
      {Without(MemoForm(), "month-ordinal"), ""},
      {With(MemoForm(), "title", ""), "タイトルを入力してください。"},
      {With(MemoForm(), "month", "13"), "日付が無効です。"},
      {With(MemoForm(), "month", "0"), "日付が無効です。"},
      {With(MemoForm(), "day", "32"), "日付が無効です。"},
      {With(With(MemoForm(), "month", "2"), "day", "30"), "日付が無効です。"},
      {With(ordinal, "month-ordinal", "13"), "日付が無効です。"},
      {With(ordinal, "weekday", ""), "曜日が無効です。"},
      {With(ordinal, "week", ""), "曜日が無効です。"},
      {With(ordinal, "week", "/"), "曜日が無効です。"},
      {With(ordinal, "weekday", "."), "曜日が無効です。"},
  };
  for (const auto& [form, message] : cases) {
    EXPECT_EQ(Run("schedule_newmemo", form, alice), message.empty()) << message;
    EXPECT_EQ(Message(), message);
  }
  // Nothing was written anywhere.
  EXPECT_FALSE(FileExists(home.ctx.scheduleDir + alice));
}

TEST_F(ScheduleActionsTest, TwentyNinthOfFebruaryIsAMemoDay) {
  // Memo dates carry no year, so 29 February is accepted.
  ASSERT_TRUE(Run("schedule_newmemo", With(With(MemoForm(), "month", "2"), "day", "29"), alice))
      << Message();
  EXPECT_EQ(store.ReadDay(alice, "memo0229").size(), 1u);
}

TEST_F(ScheduleActionsTest, MemoEditChangesAndDeletes) {
  ASSERT_TRUE(Run("schedule_newmemo", MemoForm(), alice));
  Fields edit = With(With(MemoForm(), "title", "changed"), "day", "6");
  edit.emplace_back("deldate", "memo0505");
  edit.emplace_back("serial", "0");
  edit.emplace_back("modify", "on");
  // With "modify", the memo is rewritten under the form's new date, 0506, and removed from 0505.
  ASSERT_TRUE(Run("schedule_memoedit", edit, alice)) << Message();
  EXPECT_TRUE(store.ReadDay(alice, "memo0505").empty());
  EXPECT_EQ(Titles(store.ReadDay(alice, "memo0506")), (std::vector<std::string>{"changed"}));

  EXPECT_TRUE(Run("schedule_memoedit", {{"deldate", "memo0506"}, {"serial", "0"}, {"delete", "on"}},
                  alice))
      << Message();
  EXPECT_TRUE(store.ReadDay(alice, "memo0506").empty());
  // Without "modify" or "delete", the request is treated as a delete; serial 0 is already gone, so
  // it fails.
  EXPECT_FALSE(Run("schedule_memoedit", {{"deldate", "memo0506"}, {"serial", "0"}}, alice));
  EXPECT_EQ(Message(), "データ削除失敗");
}

TEST_F(ScheduleActionsTest, AFailedMemoChangeKeepsTheOldMemo) {
  ASSERT_TRUE(Run("schedule_newmemo", MemoForm(), alice));
  Fields edit = MemoForm();
  edit.emplace_back("deldate", "memo0505");
  edit.emplace_back("serial", "0");
  edit.emplace_back("modify", "on");
  // Unlike schedule_newmemo, an incomplete form here returns false, still with no message. Every
  // case must leave the old memo in place.
  const std::pair<Fields, std::string> cases[] = {
      {Without(edit, "week"), ""},  // incomplete form: fails quietly
      {With(edit, "title", ""), "タイトルを入力してください。"},
      {With(edit, "month", "14"), "日付が無効です。"},
      {With(With(edit, "type", "ordinal"), "weekday", ""), "曜日が無効です。"},
      {With(edit, "serial", "3"), "データ削除失敗"},
  };
  for (const auto& [form, message] : cases) {
    EXPECT_FALSE(Run("schedule_memoedit", form, alice)) << message;
    EXPECT_EQ(Message(), message);
    EXPECT_EQ(Titles(store.ReadDay(alice, "memo0505")), (std::vector<std::string>{"こどもの日"}))
        << message;
  }
}

TEST_F(ScheduleActionsTest, MemoEditTouchesOnlyMemoFiles) {
  ASSERT_TRUE(Run("schedule_add", AddForm(alice), alice));
  // Too short or no serial: nothing to do.
  EXPECT_TRUE(Run("schedule_memoedit", {{"deldate", "memo05"}, {"serial", "0"}}, alice));
  // A deldate too short to hold a month and day, or a missing serial, returns true and does
  // nothing.
  EXPECT_TRUE(Run("schedule_memoedit", {{"deldate", "memo0505"}}, alice));
  // An eight-digit date would reach the day file: refused.
  EXPECT_FALSE(Run("schedule_memoedit", {{"deldate", "20240105"}, {"serial", "0"}}, alice));
  // A plain eight-digit day date and a path-like name are refused, and alice's day entry is
  // untouched.
  EXPECT_EQ(Message(), "データ削除失敗");
  EXPECT_FALSE(Run("schedule_memoedit", {{"deldate", "memo/../x"}, {"serial", "0"}}, alice));
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 1u);
}

// --- Display lists ------------------------------------------------------------------

TEST_F(ScheduleActionsTest, ChangeSetsTheWorkingList) {
  // A list is comma-separated calendar ids: users, "g" groups and "e" facilities. The list and the
  // disp number come from the query, not the post.
  const std::string list = alice + ",g" + sales + ",e2";
  ASSERT_TRUE(Run("schedule_change", {}, alice, {{"list", list}, {"disp", "0"}}));
  EXPECT_EQ(store.ReadDisplayLists(alice)->GetOr("displist0"), list);
  // Lists that could not be calendars are ignored.
  for (const std::string& bad : {alice + ",../x", std::string(""), std::string("1,2,3,4,5,6,7,8,9"),
                                 alice + ",<b>"}) {
    // A path piece, an empty list, nine ids, or markup are each ignored while the action still
    // returns true, and the stored list stays as it was.
    EXPECT_TRUE(Run("schedule_change", {}, alice, {{"list", bad}, {"disp", "0"}}));
    EXPECT_EQ(store.ReadDisplayLists(alice)->GetOr("displist0"), list);
  }
  // A non-numeric disp is ignored in the same way.
  EXPECT_TRUE(Run("schedule_change", {}, alice, {{"list", alice}, {"disp", "x"}}));
  EXPECT_EQ(store.ReadDisplayLists(alice)->GetOr("displist0"), list);
}

TEST_F(ScheduleActionsTest, AddMemberByNameOrAccount) {
  Record facility;
  facility.Set("name", "会議室A");
  // The first facility created here is referred to as "e0" in the list below.
  ASSERT_TRUE(CreateItem(RecordDir(home.ctx.equipDir), facility));
  ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "bob"}, {"disp", "0"}}, alice));
  ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "山田花子"}, {"disp", "0"}}, alice));
  ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "営業"}, {"disp", "0"}}, alice));
  ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "会議室A"}, {"disp", "0"}}, alice));
  // Names match an account id, a display name, a group name or a facility name; "nobody" matches
  // nothing and adds nothing. Matches are appended in the order they were asked for.
  ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "nobody"}, {"disp", "0"}}, alice));
  EXPECT_EQ(store.ReadDisplayLists(alice)->GetOr("displist0"),
            bob + "," + alice + ",g" + sales + ",e0");
  // Adding the same member again is allowed, so four more bobs bring the list to eight.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "Bob"}, {"disp", "0"}}, alice));
  EXPECT_EQ(SplitList(store.ReadDisplayLists(alice)->GetOr("displist0")).size(), 8u);
  // Eight is the limit: the ninth add still returns true but changes nothing.
  ASSERT_TRUE(Run("schedule_addmember", {{"addmembername", "Bob"}, {"disp", "0"}}, alice));
  EXPECT_EQ(SplitList(store.ReadDisplayLists(alice)->GetOr("displist0")).size(), 8u);
}

TEST_F(ScheduleActionsTest, SavedListsAreNamedSwitchedRenamedAndDeleted) {
  ASSERT_TRUE(Run("schedule_change", {}, alice, {{"list", alice + "," + bob}, {"disp", "0"}}));
  EXPECT_FALSE(Run("schedule_viewsave", {{"disp", "0"}, {"dispname", ""}}, alice));
  EXPECT_EQ(Message(), "新しい表示設定名を入力してください");
  // Saving takes the next free number, 1, and puts it in the query disp. It writes the list and
  // name to options, sets "Disp" to 1, and copies the list into the display lists.
  ASSERT_TRUE(Run("schedule_viewsave", {{"disp", "0"}, {"dispname", "二人"}}, alice)) << Message();
  EXPECT_EQ(home.ctx.query.GetOr("disp"), "1");
  Record options = store.ReadOptions(alice).value();
  EXPECT_EQ(options.GetOr("displist1"), alice + "," + bob);
  EXPECT_EQ(options.GetOr("dispname1"), "二人");
  EXPECT_EQ(options.GetOr("Disp"), "1");
  EXPECT_EQ(store.ReadDisplayLists(alice)->GetOr("displist1"), alice + "," + bob);

  // Saving under the same name again reuses number 1.
  ASSERT_TRUE(Run("schedule_change", {}, alice, {{"list", bob}, {"disp", "1"}}));
  // Saving under an existing name overwrites that number instead of making displist2.
  ASSERT_TRUE(Run("schedule_viewsave", {{"disp", "1"}, {"dispname", "二人"}}, alice));
  EXPECT_EQ(home.ctx.query.GetOr("disp"), "1");
  EXPECT_EQ(store.ReadOptions(alice)->GetOr("displist1"), bob);
  EXPECT_FALSE(store.ReadOptions(alice)->Has("displist2"));

  // Renaming with an empty name is refused with the same message as saving with one.
  EXPECT_FALSE(Run("schedule_modifydisp", {{"disp", "1"}, {"dispname", ""}}, alice));
  EXPECT_EQ(Message(), "新しい表示設定名を入力してください");
  ASSERT_TRUE(Run("schedule_modifydisp", {{"disp", "1"}, {"dispname", "ボブ"}}, alice));
  EXPECT_EQ(store.ReadOptions(alice)->GetOr("dispname1"), "ボブ");

  // Switching to saved list 1 drops the working list 0 from the display lists.
  ASSERT_TRUE(Run("schedule_changedisp", {{"disp", "1"}}, alice, {{"disp", "0"}}));
  EXPECT_EQ(home.ctx.query.GetOr("disp"), "1");
  Record lists = store.ReadDisplayLists(alice).value();
  EXPECT_EQ(lists.GetOr("displist1"), bob);
  EXPECT_FALSE(lists.Has("displist0"));  // the working list 0 is gone
  // Switching back to 0 leaves no disp in the query and stores "Disp" as "0".
  ASSERT_TRUE(Run("schedule_changedisp", {{"disp", "0"}}, alice, {{"disp", "1"}}));
  EXPECT_FALSE(home.ctx.query.Has("disp"));
  EXPECT_EQ(store.ReadOptions(alice)->GetOr("Disp"), "0");

  // Deleting list 1 removes its list, its name and the "Disp" choice.
  ASSERT_TRUE(Run("schedule_deletedisp", {{"disp", "1"}}, alice, {{"disp", "1"}}));
  EXPECT_FALSE(home.ctx.query.Has("disp"));
  options = store.ReadOptions(alice).value();
  EXPECT_FALSE(options.Has("displist1"));
  EXPECT_FALSE(options.Has("dispname1"));
  EXPECT_FALSE(options.Has("Disp"));
}

}  // namespace
}  // namespace corvane

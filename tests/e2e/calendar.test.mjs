// The shared calendar in a real browser: the administrator registers a meeting
// room and a memorial day that is a holiday; two users book the room for the
// same hour and the room's day column splits in two; one of them builds a
// display list of both users and the room, saves it under a name and finds it
// again in the week and month views, the holiday greyed; a user marks himself
// out on the whereabouts board and his colleague sees it on the top page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { chromiumOptions } from './lib/browser.mjs';
import { CGI, frame, login, logout } from './lib/ui.mjs';
import { adminPassword, startServer } from './lib/server.mjs';

let server;
let profile;
let context;

before(async () => {
  server = await startServer();
  profile = mkdtempSync('/tmp/corvane-chromium-');
  context = await chromium.launchPersistentContext(profile, chromiumOptions({ width: 1000, height: 700 }));
  // Pop-ups answer their own confirmations.
  context.on('page', (p) => p.on('dialog', (d) => d.accept()));
});

after(async () => {
  await context?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
  await server?.stop();
});

// --- the browser ----------------------------------------------------------------

// Clicks something of the main frame that loads the main frame again.
async function follow(main, locator, clickOptions = {}) {
  await Promise.all([main.waitForNavigation(), locator.click(clickOptions)]);
  await main.waitForLoadState('load');
}

// Opens a page of the program in the main frame.
async function show(main, query) {
  await main.goto(`${server.url}${CGI}?${query}`);
  await main.waitForLoadState('load');
}

// Clicks a link of the main frame that opens a pop-up; resolves with the
// pop-up once loaded.
async function openPopup(main, locator) {
  const [popup] = await Promise.all([context.waitForEvent('page'), locator.click()]);
  await popup.waitForLoadState('load');
  return popup;
}

// Clicks what in a pop-up sends the main frame to a new page; resolves once
// the main frame has it and the pop-up has closed itself.
async function sendPopup(main, popup, locator) {
  const closed = popup.waitForEvent('close');
  await Promise.all([main.waitForNavigation(), popup.locator(locator).click()]);
  await main.waitForLoadState('load');
  await closed;
}

const body = (f) => f.textContent('body');
const q = (main, name) => new URL(main.url()).searchParams.get(name);

// --- dates -------------------------------------------------------------------------

const ymd = (d) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`;

// The Tuesday and Wednesday of a coming week, both in one month: the meeting
// is on the Tuesday, the memorial day on the Wednesday (a working day for the
// default days off, Saturday and Sunday).
function meetingWeek() {
  const now = new Date();
  const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7) + 7);
  for (;;) {
    const tue = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 1);
    const wed = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 2);
    if (tue.getMonth() === wed.getMonth()) return { tue, wed };
    monday.setDate(monday.getDate() + 7);
  }
}

// --- steps -------------------------------------------------------------------------

async function registerUser(main, { account, password, name, furigana }) {
  await show(main, 'html=administration/option/user_regist');
  await main.fill('input[name=account]', account);
  await main.fill('input[name=pass1]', password);
  await main.fill('input[name=pass2]', password);
  await main.fill('input[name=name]', name);
  await main.fill('input[name=furigana]', furigana);
  await follow(main, main.locator('input[type=submit]').first());
  assert.ok((await body(main)).includes(`"${name}" 登録されました。`), await body(main));
}

// The navigation frame's link to a page of the main frame.
async function navigate(page, html) {
  const main = page.frame({ name: 'main' });
  for (const f of page.frames()) {
    if (f === main) continue;
    const link = f.locator(`a[href$="html=${html}"]`);
    if (await link.count()) {
      await Promise.all([main.waitForNavigation(), link.first().click()]);
      await main.waitForLoadState('load');
      assert.equal(q(main, 'html'), html);
      return main;
    }
  }
  assert.fail(`no link to ${html} in the navigation`);
}

// Adds a member to the display list through the name field of the view.
async function addMember(main, name) {
  await main.fill('input[name=addmembername]', name);
  await Promise.all([main.waitForNavigation(), main.press('input[name=addmembername]', 'Enter')]);
  await main.waitForLoadState('load');
}

// The member names of the view's columns, in order (the chooser links of the
// member row).
async function columnNames(main) {
  const links = main.locator('a[href*="html=schedule/viewselect"]');
  return (await links.allTextContents()).map((t) => t.trim());
}

// Books a facility column at 10:00 to 11:00 from the add link of its 10:00 row.
async function bookAtTen(main, facility, title) {
  const popup = await openPopup(main,
    main.locator(`a[href*="html=schedule/add"][href*="member=${facility}&"][href*="begin=20&"]`).first());
  assert.equal(await popup.inputValue('select[name=from]'), '20');
  await popup.fill('input[name=title]', title);
  await popup.selectOption('select[name=to]', '22');
  await sendPopup(main, popup, 'input[type=button][value="  OK  "]');
}

const entryLink = (main, title) => main.locator('a[href*="html=schedule/show"]', { hasText: title });
// The background colours of the member cells of a week or month row of a day
// (the cells holding an add link).
async function dayCellColours(row) {
  return row.locator('td[bgcolor]:has(a[href*="html=schedule/add"])')
    .evaluateAll((cells) => cells.map((c) => c.getAttribute('bgcolor').toUpperCase()));
}

// The row of a day in the week and month views: the one whose date cell
// links the day number to the day view.
function dayRow(main, date) {
  const link = main.locator(`a[href*="html=schedule/day"][href*="date=${date}"]`,
    { hasText: new RegExp(`^${Number(date.slice(6))}$`) });
  return main.locator('tr', { has: link });
}

const userA = { account: 'sato', password: 'pw-sato1', name: '佐藤 花子', furigana: 'さとう はなこ' };
const userB = { account: 'suzuki', password: 'pw-suzu2', name: '鈴木 次郎', furigana: 'すずき じろう' };
const room = '第一会議室';
const listName = '営業チーム';

test('facility, holiday, display lists and the whereabouts board', async () => {
  const page = await context.newPage();
  const { tue, wed } = meetingWeek();
  const [tueText, wedText] = [ymd(tue), ymd(wed)];

  // --- the administrator: users, a meeting room, a holiday -----------------------
  let main = await login(server, page, 'admin', adminPassword);
  await registerUser(main, userA);
  await registerUser(main, userB);

  main = await navigate(page, 'administration/option/equip_list_set');
  await follow(main, main.locator('a[href$="html=administration/option/equip_regist"]'));
  await main.fill('input[name=name]', room);
  await main.fill('input[name=furigana]', 'だいいちかいぎしつ');
  await follow(main, main.locator('input[type=submit][name=yes]'));
  assert.ok((await body(main)).includes(`施設「${room}」が登録されました。`), await body(main));
  assert.equal(await main.locator('select[name=equipid] option', { hasText: room }).count(), 1);

  main = await navigate(page, 'administration/schedule/memolist');
  const month = wed.getMonth() + 1;
  let popup = await openPopup(main, main.locator(`a[href$="html=schedule/newmemo&month=${month}')"]`));
  assert.equal(await popup.inputValue('select[name=month]'), String(month));
  await popup.selectOption('select[name=day]', String(wed.getDate()));
  await popup.fill('input[name=title]', '創立記念日');
  await popup.check('input[name=off]');
  await sendPopup(main, popup, 'input[type=button][value="  OK  "]');
  assert.equal(q(main, 'html'), 'administration/schedule/memolist');
  const monthRow = main.locator('tr', { has: main.locator('td', { hasText: new RegExp(`^${month}月:$`) }) });
  assert.ok((await monthRow.textContent()).includes(`${wed.getDate()}日創立記念日`), await monthRow.textContent());
  await logout(page);

  // --- two bookings of the room for the same hour ----------------------------------
  let facility;
  for (const [user, title] of [[userA, '定例会議'], [userB, '来客対応']]) {
    main = await login(server, page, user.account, user.password);
    main = await navigate(page, 'schedule/day');
    await show(main, `html=schedule/day&date=${tueText}`);
    assert.deepEqual(await columnNames(main), [user.name]);
    await addMember(main, room);
    assert.deepEqual(await columnNames(main), [user.name, room]);
    const add = await main.locator('a[href*="html=schedule/add"][href*="member=e"]').first().getAttribute('href');
    facility = /member=(e\d+)/.exec(add)[1];
    await bookAtTen(main, facility, title);
    assert.equal(q(main, 'date'), tueText);
    if (user === userB) break;  // B stays for the display list
    await logout(page);
  }

  // Both bookings stand side by side: the room's column is two sub-columns
  // wide, its 10:00 row holds both entries, each one hour (two rows) high.
  const header = main.locator('td[colspan]', { has: main.locator(`a[href*="col=1'"]`) });
  assert.equal(await header.getAttribute('colspan'), '2');
  const ownHeader = main.locator('td[colspan]', { has: main.locator(`a[href*="col=0'"]`) });
  assert.equal(await ownHeader.getAttribute('colspan'), '1');
  const tenRow = main.locator('tr', { has: entryLink(main, '定例会議') });
  for (const title of ['定例会議', '来客対応']) {
    const link = entryLink(main, title);
    assert.equal(await link.count(), 1, title);
    assert.ok((await link.getAttribute('href')).includes(`member=${facility}&`));
    assert.ok((await tenRow.textContent()).includes(`10:00am-11:00am ${title}`), await tenRow.textContent());
    const cell = main.locator('td[rowspan]', { has: link });
    assert.equal(await cell.getAttribute('rowspan'), '2');
  }

  // --- B's display list: himself, A through the column chooser, the room ---------
  // The lower half of a column's view icon doubles the column...
  await follow(main, main.locator('img[usemap="#view0"]'), { position: { x: 4, y: 15 } });
  assert.deepEqual(await columnNames(main), [userB.name, userB.name, room]);
  // ...and its header link lets the copy become somebody else.
  popup = await openPopup(main, main.locator(`a[href*="html=schedule/viewselect"][href*="col=1'"]`));
  await Promise.all([popup.waitForNavigation(), popup.locator('a', { hasText: 'ユーザ' }).first().click()]);
  await sendPopup(main, popup, `a:has-text("${userA.name}")`);
  assert.deepEqual(await columnNames(main), [userB.name, userA.name, room]);

  // Saved under a name: the selector shows it chosen.
  popup = await openPopup(main, main.locator('input[type=button][value="保存"]'));
  assert.ok((await body(popup)).includes(`[${userB.name}]`) && (await body(popup)).includes(`[${room}]`));
  await popup.fill('input[name=dispname]', listName);
  await sendPopup(main, popup, 'input[type=button][value="  OK  "]');
  const chosen = main.locator('select[name=disp] option:checked');
  assert.equal((await chosen.textContent()).trim(), listName);
  const disp = await chosen.getAttribute('value');
  assert.notEqual(disp, '0');
  await logout(page);

  // --- the saved list in the week and month views, after a new login -------------
  main = await login(server, page, userB.account, userB.password);
  main = await navigate(page, 'schedule/day');
  await show(main, `html=schedule/day&date=${tueText}`);
  assert.deepEqual(await columnNames(main), [userB.name, userA.name, room]);
  assert.equal((await main.locator('select[name=disp] option:checked').textContent()).trim(), listName);

  await follow(main, main.locator('a[href*="html=schedule/week"]').first());
  assert.equal(q(main, 'html'), 'schedule/week');
  assert.deepEqual(await columnNames(main), [userB.name, userA.name, room]);
  assert.equal((await main.locator('select[name=disp] option:checked').textContent()).trim(), listName);
  const weekRow = (date) => dayRow(main, date);
  // The Tuesday: the two bookings in the room's column, a working day.
  assert.deepEqual(await dayCellColours(weekRow(tueText)), ['#DFDFDF', '#DFDFDF', '#DFDFDF']);
  const tueCells = weekRow(tueText).locator('td[bgcolor]:has(a[href*="html=schedule/add"])');
  const roomCell = await tueCells.nth(2).textContent();
  assert.ok(roomCell.includes('10:00am- 定例会議') && roomCell.includes('10:00am- 来客対応'), roomCell);
  assert.ok(!(await tueCells.nth(0).textContent()).includes('定例会議'));
  // The memorial day is a holiday for everybody: its cells are grey.
  assert.deepEqual(await dayCellColours(weekRow(wedText)), ['#C8C8C8', '#C8C8C8', '#C8C8C8']);

  await follow(main, main.locator('a[href*="html=schedule/month"]').first());
  assert.equal(q(main, 'html'), 'schedule/month');
  assert.deepEqual(await columnNames(main), [userB.name, userA.name, room]);
  // Several members: one row per day of the month, no weekday grid.
  const days = new Date(tue.getFullYear(), tue.getMonth() + 1, 0).getDate();
  assert.equal(await main.locator('a[href*="html=schedule/day"][href*="date="]', { hasText: /^\d+$/ }).count(), days);
  const monthRowOf = (date) => dayRow(main, date);
  assert.deepEqual(await dayCellColours(monthRowOf(wedText)), ['#C8C8C8', '#C8C8C8', '#C8C8C8']);
  assert.deepEqual(await dayCellColours(monthRowOf(tueText)), ['#DFDFDF', '#DFDFDF', '#DFDFDF']);
  const monthTue = await monthRowOf(tueText).textContent();
  assert.ok(monthTue.includes('10:00am- 定例会議') && monthTue.includes('10:00am- 来客対応'), monthTue);
  await page.screenshot({ path: '/tmp/corvane-calendar-month.png' });

  // The day itself: the memorial day in the memo row, read only for a user,
  // and the empty grid cells grey.
  await follow(main, dayRow(main, wedText).locator('a[href*="html=schedule/day"]'));
  assert.equal(q(main, 'date'), wedText);
  const memo = main.locator('a', { hasText: '創立記念日' });
  assert.ok((await memo.getAttribute('href')).includes('html=schedule/memoview'));
  const gridColours = await main.locator('td[bgcolor]:has(a[href*="html=schedule/add"][href*="begin="])')
    .evaluateAll((cells) => [...new Set(cells.map((c) => c.getAttribute('bgcolor').toUpperCase()))]);
  assert.deepEqual(gridColours, ['#C8C8C8']);
  await logout(page);

  // --- the whereabouts board ------------------------------------------------------
  main = await login(server, page, userA.account, userA.password);
  assert.equal(q(main, 'html'), 'today/index');
  assert.ok((await body(main)).includes('■行き先案内板'));
  await follow(main, main.locator('a[href*="html=field/field_regist"]', { hasText: userA.name }));
  await main.fill('input[name=place]', '横浜支店');
  await main.fill('input[name=contact]', '045-000-1234');
  await main.selectOption('select[name=begin]', { label: '01:00 pm' });
  await main.selectOption('select[name=end]', { label: '05:00 pm' });
  await main.check('input[name=gohome]');
  await follow(main, main.locator('input[type=submit][value="外出"]'));
  await logout(page);

  main = await login(server, page, userB.account, userB.password);
  assert.equal(q(main, 'html'), 'today/index');
  const nameRow = main.locator('tr', { has: main.locator('a[href*="html=field/field_regist"]', { hasText: userA.name }) });
  const where = nameRow.locator('xpath=following-sibling::tr[1]');
  assert.equal(await nameRow.count(), 1);
  const text = (await where.textContent()).replace(/\s+/g, ' ');
  assert.ok(text.includes('横浜支店') && text.includes('01:00 pm') && text.includes('05:00 pm') &&
    text.includes('直帰'), text);
  const phone = await where.locator('a[onclick]').getAttribute('onclick');
  assert.ok(phone.includes('横浜支店 : 045-000-1234'), phone);
  // B himself has not gone anywhere: no row under his name.
  const bNext = main.locator('tr', { has: main.locator('a[href*="html=field/field_regist"]', { hasText: userB.name }) })
    .locator('xpath=following-sibling::tr[1]');
  assert.ok(!(await bNext.textContent()).includes('横浜支店'));
  await page.screenshot({ path: '/tmp/corvane-calendar-top.png' });
  await page.close();
  // A sanitizer build reports into the server's error log without failing
  // the page.
  assert.doesNotMatch(server.log(), /Sanitizer|runtime error:/);
});

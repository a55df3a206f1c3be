// The calendar in a real browser: the administrator registers two users; the
// first keeps his day through the pop-up forms (a timed and an all-day entry,
// one of them moved to another day and time, then deleted, and a private
// one); the second looks at the first's calendar and sees the private entry
// only as "?".
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { chromiumOptions } from './lib/browser.mjs';
import { CGI, frame, login, logout, submit } from './lib/ui.mjs';
import { adminPassword, startServer } from './lib/server.mjs';

let server;
let profile;
let context;

before(async () => {
  server = await startServer();
  profile = mkdtempSync('/tmp/corvane-chromium-');
  context = await chromium.launchPersistentContext(profile, chromiumOptions({ width: 1000, height: 700 }));
});

after(async () => {
  await context?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
  await server?.stop();
});

async function registerUser(main, { account, password, name, furigana }) {
  await main.goto(`${server.url}${CGI}?html=administration/option/user_regist`);
  await main.fill('input[name=account]', account);
  await main.fill('input[name=pass1]', password);
  await main.fill('input[name=pass2]', password);
  await main.fill('input[name=name]', name);
  await main.fill('input[name=furigana]', furigana);
  await submit(main);
  const body = await main.textContent('body');
  assert.ok(body.includes(`"${name}" 登録されました。`), body);
}

// The day view through the link of the navigation frame.
async function openDayView(page) {
  for (const f of page.frames()) {
    if (f.name() === 'main') continue;
    const link = f.locator('a[href*="html=schedule/day"]');
    if (await link.count()) {
      const main = page.frame({ name: 'main' });
      await Promise.all([main.waitForNavigation(), link.first().click()]);
      await main.waitForLoadState('load');
      assert.equal(new URL(main.url()).searchParams.get('html'), 'schedule/day');
      return main;
    }
  }
  assert.fail('no calendar link in the navigation');
}

// Clicks a link of the main frame that opens a pop-up; resolves with the
// pop-up once loaded.
async function openPopup(main, locator) {
  const [popup] = await Promise.all([context.waitForEvent('page'), locator.click()]);
  await popup.waitForLoadState('load');
  return popup;
}

// Clicks a button of a pop-up whose form posts into the main frame: resolves
// once the main frame shows the answer and the pop-up has closed itself (the
// next pop-up must be a new window, not this one reused).
async function sendPopup(main, popup, button) {
  const closed = popup.waitForEvent('close');
  await Promise.all([main.waitForNavigation(), popup.locator(button).click()]);
  await main.waitForLoadState('load');
  await closed;
}

// The date a day view shows, as its links carry it (YYYYMMDD).
async function shownDate(main) {
  const href = await main.locator('a[href*="html=schedule/add"]').first().getAttribute('href');
  const date = /[?&]date=(\d{8})/.exec(href);
  assert.ok(date, href);
  return date[1];
}

function nextDay(date) {
  const d = new Date(Number(date.slice(0, 4)), Number(date.slice(4, 6)) - 1, Number(date.slice(6, 8)) + 1);
  return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate(),
    text: `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}` };
}

const body = (f) => f.textContent('body');
// The address a pop-up link opens: javascript:winopen2('...').
async function popupUrl(link) {
  const href = await link.getAttribute('href');
  const url = /^javascript:winopen2?\('([^']+)'\)$/.exec(href);
  assert.ok(url, href);
  return new URL(url[1], server.url);
}
const entryLink = (main, title) => main.locator('a[href*="html=schedule/show"]', { hasText: title });
// The add link of the grid row of a half-hour slot in the first column.
const addAt = (main, slot) => main.locator(`a[href*="html=schedule/add"][href*="begin=${slot}&"]`).first();

const userA = { account: 'sato', password: 'pw-sato1', name: '佐藤 花子', furigana: 'さとう はなこ' };
const userB = { account: 'suzuki', password: 'pw-suzu2', name: '鈴木 次郎', furigana: 'すずき じろう' };

test('entries are added, moved and deleted through the pop-ups; a private one is "?" to others', async () => {
  const page = await context.newPage();
  page.on('dialog', (d) => d.accept());
  context.on('page', (p) => p.on('dialog', (d) => d.accept()));

  let main = await login(server, page, 'admin', adminPassword);
  await registerUser(main, userA);
  await registerUser(main, userB);
  await logout(page);

  // --- A keeps his day -------------------------------------------------------
  await login(server, page, userA.account, userA.password);
  main = await openDayView(page);
  const today = await shownDate(main);
  assert.ok((await body(main)).includes(userA.name), 'the own column is missing');

  // A timed entry, 10:00 to 11:30, from the add link of the 10:00 row.
  let popup = await openPopup(main, addAt(main, 20));
  assert.equal(new URL(popup.url()).searchParams.get('html'), 'schedule/add');
  assert.equal(await popup.inputValue('select[name=from]'), '20');
  assert.equal(await popup.locator('input[name=addtype][value=time]').isChecked(), true);
  await popup.fill('input[name=title]', '定例会議');
  await popup.selectOption('select[name=to]', '23');
  await popup.fill('input[name=place]', '第二会議室');
  await sendPopup(main, popup, 'input[type=button][value="  OK  "]');
  assert.equal(await shownDate(main), today);

  // An all-day entry from the link of the all-day row.
  popup = await openPopup(main, main.locator('a[href*="html=schedule/add"][href*="allday=true"]').first());
  assert.equal(await popup.locator('input[name=addtype][value=allday]').isChecked(), true);
  await popup.fill('input[name=title]', '大阪出張');
  await sendPopup(main, popup, 'input[type=button][value="  OK  "]');

  let text = await body(main);
  assert.ok(text.includes('10:00am-11:30am 定例会議'), text);
  assert.ok(text.includes('大阪出張'), text);
  // The all-day entry sits in the all-day row, the timed one in the grid.
  const alldayRow = main.locator('tr', { has: main.locator('b', { hasText: '終日' }) }).last();
  assert.ok((await alldayRow.textContent()).includes('大阪出張'));
  assert.ok(!(await alldayRow.textContent()).includes('定例会議'));

  // The entry page of the timed entry: its values, then moved to 13:00-14:30
  // of the next day.
  popup = await openPopup(main, entryLink(main, '定例会議'));
  assert.equal(new URL(popup.url()).searchParams.get('html'), 'schedule/show');
  assert.equal(await popup.inputValue('input[name=title]'), '定例会議');
  assert.equal(await popup.inputValue('input[name=place]'), '第二会議室');
  assert.equal(await popup.inputValue('select[name=from]'), '20');
  assert.equal(await popup.inputValue('select[name=to]'), '23');
  const next = nextDay(today);
  await popup.selectOption('select[name=year]', String(next.year));
  await popup.selectOption('select[name=month]', String(next.month));
  await popup.selectOption('select[name=day]', String(next.day));
  await popup.selectOption('select[name=from]', '26');
  await popup.selectOption('select[name=to]', '29');
  await sendPopup(main, popup, 'input[type=button][value="変更"]');

  // The old day keeps only the all-day entry...
  assert.equal(await shownDate(main), today);
  text = await body(main);
  assert.ok(!text.includes('定例会議'), text);
  assert.ok(text.includes('大阪出張'), text);
  // ...and the next day, one click on, has the moved one.
  await Promise.all([main.waitForNavigation(), main.locator('a:has(img[src$="/forward.gif"])').first().click()]);
  assert.equal(await shownDate(main), next.text);
  text = await body(main);
  assert.ok(text.includes('1:00pm-2:30pm 定例会議'), text);
  assert.ok(!text.includes('大阪出張'), text);
  assert.equal(await entryLink(main, '定例会議').count(), 1);

  // Deleted from its entry page, after the confirmation.
  popup = await openPopup(main, entryLink(main, '定例会議'));
  assert.equal(await popup.inputValue('select[name=day]'), String(next.day));
  await sendPopup(main, popup, 'input[type=button][value="削除"]');
  assert.equal(await shownDate(main), next.text);
  assert.ok(!(await body(main)).includes('定例会議'));
  assert.equal(await main.locator('a[href*="html=schedule/show"]').count(), 0);

  // A private entry back on the first day, 14:00 to 15:00.
  await Promise.all([main.waitForNavigation(), main.locator('a:has(img[src$="/back.gif"])').first().click()]);
  assert.equal(await shownDate(main), today);
  popup = await openPopup(main, addAt(main, 28));
  await popup.fill('input[name=title]', '歯医者');
  await popup.selectOption('select[name=to]', '30');
  await popup.check('input[name=open][value=false]');
  await sendPopup(main, popup, 'input[type=button][value="  OK  "]');
  text = await body(main);
  assert.ok(text.includes('2:00pm-3:00pm 歯医者'), text);
  assert.equal(await entryLink(main, '歯医者').count(), 1);
  const privateSerial = (await popupUrl(entryLink(main, '歯医者'))).searchParams.get('serial');
  await logout(page);

  // --- B looks at A's calendar ----------------------------------------------
  await login(server, page, userB.account, userB.password);
  main = await openDayView(page);
  assert.equal(await shownDate(main), today);
  // A joins B's display list by name, through the field of the member row.
  await main.fill('input[name=addmembername]', userA.name);
  await Promise.all([main.waitForNavigation(), main.press('input[name=addmembername]', 'Enter')]);
  await main.waitForLoadState('load');
  text = await body(main);
  assert.ok(text.includes(userB.name) && text.includes(userA.name), text);
  // The public all-day entry is there with its title and link; the private
  // one is a time and "?", with neither title nor link.
  assert.ok(text.includes('大阪出張'), text);
  assert.equal(await entryLink(main, '大阪出張').count(), 1);
  assert.ok(text.includes('2:00pm-3:00pm ?'), text);
  assert.ok(!(await main.content()).includes('歯医者'));
  assert.equal(await main.locator('a[href*="html=schedule/show"]').count(), 1);

  // Even the entry page asked for by hand gives B nothing of it, and the add
  // form of A's calendar refuses him.
  const show = await popupUrl(entryLink(main, '大阪出張'));
  const memberA = show.searchParams.get('member');
  popup = await context.newPage();
  await popup.goto(show.href);
  assert.ok((await body(popup)).includes('大阪出張'), 'the public entry is readable');
  assert.equal(await popup.locator('input[name=title]').count(), 0, 'B may not edit A\'s entry');
  await popup.goto(`${server.url}${CGI}?html=schedule/show&member=${memberA}&date=${today}&serial=${privateSerial}`);
  assert.ok(!(await popup.content()).includes('歯医者'));
  await popup.goto(`${server.url}${CGI}?html=schedule/add&member=${memberA}&date=${today}`);
  assert.ok((await body(popup)).includes('書き込みが許可されていません。'));
  assert.equal(await popup.locator('input[name=title]').count(), 0);
  await popup.close();

  await page.screenshot({ path: '/tmp/corvane-schedule.png' });
  await page.close();
});

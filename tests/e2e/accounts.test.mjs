// Accounts in a real browser: the administrator sets up a group and a user,
// the user logs in, sees the today page and edits his own data.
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

async function userCookie() {
  return (await context.cookies(`${server.url}${CGI}`)).find((c) => c.name === 'userid');
}

test('administrator registers a group and a user; the user logs in and edits his data', async () => {
  const page = await context.newPage();

  // The administrator's frames, with a real cookie as the browser keeps it.
  let main = await login(server, page, 'admin', adminPassword);
  assert.equal(new URL(main.url()).searchParams.get('html'), 'administration/option/user_list_set');
  const adminCookie = await userCookie();
  assert.ok(adminCookie, 'no userid cookie after login');
  assert.equal(adminCookie.httpOnly, true);
  assert.equal(adminCookie.sameSite, 'Lax');
  assert.equal(adminCookie.path, '/cgi-bin/');

  // A group.
  await main.goto(`${server.url}${CGI}?html=administration/option/group_regist`);
  await main.fill('input[name=name]', '営業部');
  await main.fill('input[name=furigana]', 'えいぎょうぶ');
  await submit(main);
  assert.ok((await main.textContent('body')).includes('営業部'));
  assert.ok(await main.locator('select[name=groupid] option', { hasText: '営業部' }).count());

  // A user in that group.
  await main.goto(`${server.url}${CGI}?html=administration/option/user_regist`);
  await main.fill('input[name=account]', 'tanaka');
  await main.fill('input[name=pass1]', 'pw-1234');
  await main.fill('input[name=pass2]', 'pw-1234');
  await main.fill('input[name=name]', '田中 一郎');
  await main.fill('input[name=furigana]', 'たなか いちろう');
  const groupBoxes = main.locator('input[type=checkbox][name^=groupcheck]');
  assert.equal(await groupBoxes.count(), 1);
  await groupBoxes.first().check();
  await submit(main);
  const registered = await main.textContent('body');
  assert.ok(registered.includes('"田中 一郎" 登録されました。'), registered);

  await logout(page);
  assert.equal(await userCookie(), undefined, 'logout leaves the cookie');

  // The user sees the today page with his name and today's date.
  main = await login(server, page, 'tanaka', 'pw-1234');
  assert.equal(new URL(main.url()).searchParams.get('html'), 'today/index');
  const now = new Date();
  const today = await main.textContent('body');
  assert.ok(today.includes('田中 一郎'), today);
  assert.ok(today.includes(`${now.getMonth() + 1}月${now.getDate()}日`), today);
  assert.ok((await userCookie()).value !== adminCookie.value);

  // His own data, through the link of the user bar.
  await Promise.all([main.waitForNavigation(), main.click('a[href*="html=option/user_edit"]')]);
  await main.fill('input[name=tel1]', '03-1234-5678');
  await main.fill('input[name=email]', 'tanaka@example.com');
  await submit(main);
  await main.goto(`${server.url}${CGI}?html=option/user_edit`);
  assert.equal(await main.inputValue('input[name=tel1]'), '03-1234-5678');
  assert.equal(await main.inputValue('input[name=email]'), 'tanaka@example.com');

  // A wrong password brings the login page back with its warning.
  await logout(page);
  main = await login(server, page, 'tanaka', 'wrong-pw');
  assert.equal(new URL(main.url()).searchParams.get('incorrect'), 'on');
  assert.ok((await main.textContent('body')).includes('※パスワードが違います'));
  assert.equal(await userCookie(), undefined);
  await page.screenshot({ path: '/tmp/corvane-accounts.png' });
  await page.close();
});

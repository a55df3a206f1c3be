// The start page in a real browser: Debian's Chromium, headless, driven by
// playwright-core (which never downloads a browser of its own).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { chromiumOptions } from './lib/browser.mjs';
import { CGI, frame } from './lib/ui.mjs';
import { startServer } from './lib/server.mjs';

// Written for people to look at; nothing compares it.
const screenshot = process.env.CORVANE_SCREENSHOT || '/tmp/corvane-index.png';

let server;
let profile;
let context;

before(async () => {
  server = await startServer();
  profile = mkdtempSync('/tmp/corvane-chromium-');
  context = await chromium.launchPersistentContext(profile, chromiumOptions({ width: 800, height: 480 }));
});

after(async () => {
  await context?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
  await server?.stop();
});

test('the start page opens the login frames and reads as Japanese', async () => {
  const page = await context.newPage();
  const res = await page.goto(`${server.url}${CGI}`);
  assert.equal(res.status(), 200);
  assert.equal(await page.evaluate(() => document.characterSet), 'Shift_JIS');
  assert.equal(await page.title(), 'Corvane Office');

  const main = await frame(page, 'main');
  assert.equal(new URL(main.url()).searchParams.get('html'), 'login/index');
  assert.equal(await main.evaluate(() => document.characterSet), 'Shift_JIS');
  const body = await main.textContent('body');
  assert.ok(body.includes('■ corvane office 用のパスワードを入力してください。'), body);
  assert.ok(body.includes('Name:') && body.includes('Password:'), body);
  assert.equal(await main.getAttribute('input[type=submit]', 'value'), 'ログイン');
  assert.equal(await main.getAttribute('input[type=reset]', 'value'), 'クリア');
  assert.ok(!body.includes('※パスワードが違います'), body);

  // The logo is drawn: the image loaded from /corvane/images/.
  const head = await frame(page, 'head');
  const logo = head.locator('img[src$="/logo_corvane_office.gif"]');
  assert.equal(await logo.evaluate((img) => img.complete && img.naturalWidth), 150);

  for (const name of ['nav', 'foot']) await frame(page, name);
  await page.screenshot({ path: screenshot });
  await page.close();
});

test('a wrong password brings the login page back with its warning', async () => {
  const page = await context.newPage();
  await page.goto(`${server.url}${CGI}`);
  const main = await frame(page, 'main');
  await main.fill('input[name=account]', 'nobody');
  await main.fill('input[name=password]', 'wrong');
  // The form targets _top: the whole frameset is rebuilt after the action.
  await Promise.all([page.waitForURL(/action=login/), main.click('input[type=submit]')]);

  const again = await frame(page, 'main');
  assert.equal(new URL(again.url()).searchParams.get('incorrect'), 'on');
  await again.waitForSelector('text=※パスワードが違います');
  assert.equal(await again.inputValue('input[name=account]'), '');
  await page.close();
});

test('the site root leads to the start page', async () => {
  const page = await context.newPage();
  await page.goto(`${server.url}/`);
  assert.equal(new URL(page.url()).pathname, CGI);
  assert.equal(await page.title(), 'Corvane Office');
  await page.close();
});

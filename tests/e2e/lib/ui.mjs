// Steps through the pages the way a person does, shared by the browser tests.
import assert from 'node:assert/strict';

export const CGI = '/cgi-bin/corvane.cgi';

// The named frame of the top page once its document has loaded.
export async function frame(page, name) {
  const f = page.frame({ name });
  assert.ok(f, `no frame "${name}"`);
  await f.waitForLoadState('load');
  return f;
}

// Logs in through the login form of the top page; resolves with the main
// frame of the new frameset.
export async function login(server, page, account, password) {
  await page.goto(`${server.url}${CGI}`);
  const main = await frame(page, 'main');
  await main.fill('input[name=account]', account);
  await main.fill('input[name=password]', password);
  await Promise.all([page.waitForNavigation(), main.click('input[type=submit]')]);
  return frame(page, 'main');
}

// Clicks the first logoff link found in any frame.
export async function logout(page) {
  for (const f of page.frames()) {
    const link = f.locator('a[href*="action=logout"]');
    if (await link.count()) {
      await Promise.all([page.waitForNavigation(), link.first().click()]);
      await frame(page, 'main');
      return;
    }
  }
  assert.fail('no logoff link on the page');
}

// Submits a form in a frame and waits for the frame's next page.
export async function submit(f, selector = 'input[type=submit]') {
  await Promise.all([f.waitForNavigation(), f.click(selector)]);
  await f.waitForLoadState('load');
}

// Receiving mail end to end: the program under a real Apache fetches from a
// real Dovecot, and a user reads, downloads, files and deletes mail in
// Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { chromiumOptions } from './lib/browser.mjs';
import { CGI, frame, login, submit } from './lib/ui.mjs';
import { adminPassword, request, startPop3Server, startServer } from './lib/server.mjs';

let server;
let pop3;
let profile;
let context;

before(async () => {
  server = await startServer();
  pop3 = await startPop3Server({ alice: 'alice-pw', bob: 'bob-pw' });
  profile = mkdtempSync('/tmp/corvane-chromium-');
  context = await chromium.launchPersistentContext(profile, chromiumOptions({ width: 1000, height: 700 }));
});

after(async () => {
  await context?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
  pop3?.stop();
  await server?.stop();
});

// A program built with the sanitizers reports to standard error, which
// Apache keeps in its error log.
function noSanitizerReports() {
  assert.doesNotMatch(server.log(), /Sanitizer|runtime error:/);
}

// --- Messages --------------------------------------------------------------

const jis = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'ISO-2022-JP'], { input: text });
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const wrapped = (bytes) => b64(bytes).replace(/.{1,76}/g, '$&\n');
const encodedWord = (text) => `=?ISO-2022-JP?B?${b64(jis(text))}?=`;

// Every byte value, then some more, so that no byte is lost or changed on
// the way from the server to the download.
const binary = Buffer.concat([
  Buffer.from(Array.from({ length: 256 }, (_, i) => i)),
  Buffer.from(Array.from({ length: 700 }, (_, i) => (i * 37 + 11) & 255)),
]);

function japaneseMail(subject, body) {
  return Buffer.concat([
    Buffer.from(`From: ${encodedWord('山田太郎')} <taro@example.jp>\nTo: alice@example.jp\n` +
      `Subject: ${encodedWord(subject)}\nDate: Fri, 14 Dec 2001 10:20:30 +0900\nMIME-Version: 1.0\n` +
      'Content-Type: text/plain; charset="ISO-2022-JP"\nContent-Transfer-Encoding: 7bit\n\n'),
    jis(body),
  ]);
}

function mixedMail(subject, text, fileName) {
  return Buffer.concat([
    Buffer.from(`From: ${encodedWord('佐藤花子')} <hanako@example.jp>\nTo: bob@example.jp\n` +
      `Subject: ${encodedWord(subject)}\nDate: Mon, 17 Dec 2001 09:00:00 +0900\nMIME-Version: 1.0\n` +
      'Content-Type: multipart/mixed;\n\tboundary="--NEXT"\n\nThis is a multi-part message in MIME format.\n\n' +
      '----NEXT\nContent-Type: text/plain; charset="ISO-2022-JP"\nContent-Transfer-Encoding: 7bit\n\n'),
    jis(text),
    Buffer.from(`----NEXT\nContent-Type: application/octet-stream;\n\tname="${fileName}"\n` +
      `Content-Transfer-Encoding: base64\nContent-Disposition: attachment;\n\tfilename="${fileName}"\n\n` +
      `${wrapped(binary)}\n----NEXT--\n`),
  ]);
}

const longHeader = `X-Long: ${Array.from({ length: 1600 }, (_, i) => `word${i % 10}`).join(' ')}`;
assert.ok(longHeader.length > 8192);

const serverSideMail = {
  jis: japaneseMail('日本語の件名', '本文です。\n二行目\n'),
  mixed: mixedMail('添付あり', '資料を送ります。\n', 'data.bin'),
  alternative: 'Subject: html\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary="ALT"\n\n' +
    '--ALT\nContent-Type: text/plain\n\nplain text\n' +
    '--ALT\nContent-Type: text/html\n\n<html><body><b>rich</b><script>alert(1)</script></body></html>\n--ALT--\n',
  enclosed: 'Subject: forward\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="OUT"\n\n' +
    '--OUT\nContent-Type: text/plain\n\nforwarded below\n' +
    '--OUT\nContent-Type: message/rfc822\n\nFrom: bob@example.jp\nSubject: inner\n\ninner body\n.\n..inner dots\n' +
    '--OUT--\n',
  dots: 'Subject: dots\n\n.\n..\n...\n.leading\nmiddle . dot\n.\n',
  long: `Subject: long header\n${longHeader}\nReceived: from a\n\tby b\n\tfor c\n\nshort body\n`,
};

// --- HTTP without a browser ------------------------------------------------

const decode = (bytes) => new TextDecoder('shift_jis').decode(bytes);
const unescape = (href) => href.replaceAll('&amp;', '&');

// The program serves only requests that name their browser.
const browser = { 'User-Agent': 'Mozilla/5.0 (X11; Linux x86_64) corvane-e2e' };

// A form post with its length given: a CGI program gets no body that comes
// chunked.
function post(query, cookie, fields) {
  const body = Buffer.from(new URLSearchParams(fields).toString());
  const headers = {
    ...browser, 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': String(body.length),
  };
  if (cookie) headers.Cookie = cookie;
  return request(server, `${CGI}?${query}`, { method: 'POST', headers, body });
}

async function httpLogin(account, password) {
  const r = await post('html=index&action=login', null, { account, password });
  const cookie = [].concat(r.headers['set-cookie'] || []).map((c) => c.split(';')[0]).find((c) => c.startsWith('userid='));
  assert.ok(cookie, `no login cookie for ${account}`);
  return cookie;
}

async function get(cookie, query) {
  const r = await request(server, query.startsWith('/') ? query : `${CGI}?${query}`, { headers: { ...browser, Cookie: cookie } });
  assert.equal(r.status, 200, query);
  return r;
}

async function page(cookie, query) {
  const text = decode((await get(cookie, query)).body);
  assert.ok(!/Error:\d\d/.test(text), `${query}:\n${text}`);
  return text;
}

async function saveSettings(cookie, fields) {
  const r = await post('html=mail/index&action=mailinforegist', cookie, {
    myname: 'Admin', myaddress: 'admin@example.jp', smtpaddress: '127.0.0.1', smtpport: '25',
    popaddress: '127.0.0.1', popport: String(pop3.port), messagenum: '60', ...fields,
  });
  assert.equal(r.status, 200);
  assert.ok(!/Error:\d\d/.test(decode(r.body)), decode(r.body));
}

// Message id by subject, as the inbox list shows them.
function listed(list) {
  const rows = new Map();
  for (const m of list.matchAll(/mailid=(\d+)&(?:amp;)?folder=1'\);">([^<]*)<\/A>/g)) rows.set(m[2], m[1]);
  assert.equal(rows.size, (list.match(/NAME="deleteid\d+"/g) || []).length, `every row has its subject link: ${list.match(/<TR>.*deleteid.*/)?.[0]}`);
  return rows;
}

const fetchInbox = (cookie) => page(cookie, 'html=mail/mail_list&folder=1&action=mailsendreceive');

// The textarea of the message window, unescaped.
function bodyOf(read) {
  const m = read.match(/<TEXTAREA[^>]*READONLY>([\s\S]*?)<\/TEXTAREA>/);
  assert.ok(m, read);
  return m[1].replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&quot;', '"').replaceAll('&amp;', '&');
}

test('fetching through Apache stores every kind of message and leaves the server as the settings say', async () => {
  const cookie = await httpLogin('admin', adminPassword);
  await saveSettings(cookie, { popname: 'alice', poppassword: 'alice-pw' });
  for (const text of Object.values(serverSideMail)) pop3.deliver('alice', text);
  assert.equal(pop3.holds('alice'), 6);

  // No copy left: once the request is answered the server holds nothing.
  const inbox = listed(await fetchInbox(cookie));
  assert.equal(pop3.holds('alice'), 0);
  assert.deepEqual([...inbox.keys()].sort(),
    ['dots', 'forward', 'html', 'long header', '日本語の件名', '添付あり'].sort());

  const read = (subject, extra = '') => page(cookie, `html=mail/mail_read&mailid=${inbox.get(subject)}${extra}`);

  const japanese = await read('日本語の件名');
  assert.ok(japanese.includes('<TITLE>Subject: 日本語の件名</TITLE>'), japanese);
  assert.ok(japanese.includes('山田太郎 &lt;taro@example.jp&gt;'), japanese);
  assert.ok(bodyOf(japanese).startsWith('本文です。\n二行目'), bodyOf(japanese));

  // The attachment downloads byte for byte under its own name.
  const mixed = await read('添付あり');
  assert.ok(bodyOf(mixed).startsWith('資料を送ります。'), bodyOf(mixed));
  const href = unescape(mixed.match(/HREF="([^"]*\/data\.bin\?task=0[^"]*)"/)[1]);
  const download = await get(cookie, href);
  assert.equal(download.headers['content-type'], 'application/octet-stream');
  assert.ok(download.body.equals(binary), `download of ${download.body.length} bytes differs`);

  // The HTML alternative: linked from the message, served as it came but
  // sandboxed; the window itself shows the plain text.
  const alternative = await read('html');
  assert.ok(bodyOf(alternative).startsWith('plain text'), bodyOf(alternative));
  const htmlLink = unescape(alternative.match(/(html=mail\/mail_htmlread&(?:amp;)?mailid=\d+&(?:amp;)?part=\d+)/)[1]);
  const html = await get(cookie, htmlLink);
  assert.ok(decode(html.body).includes('<b>rich</b>'), decode(html.body));
  assert.equal(html.headers['content-security-policy'], 'sandbox');

  // The enclosed message opens as a part of its own, its dot lines intact.
  const enclosed = await read('forward');
  const part = enclosed.match(/html=mail\/mail_read&(?:amp;)?mailid=\d+&(?:amp;)?part=(\d+)/);
  assert.ok(part, enclosed);
  const inner = await read('forward', `&part=${part[1]}`);
  assert.ok(inner.includes('<TITLE>Subject: inner</TITLE>'), inner);
  assert.ok(bodyOf(inner).startsWith('inner body\n.\n..inner dots'), bodyOf(inner));

  // Dot-stuffing is undone, whatever the line.
  assert.ok(bodyOf(await read('dots')).startsWith('.\n..\n...\n.leading\nmiddle . dot\n.\n'));

  // A header longer than any line buffer neither loses the message nor its body.
  const long = await read('long header');
  assert.ok(bodyOf(long).startsWith('short body'), bodyOf(long));

  // A copy left on the server: the messages stay there, and the next fetch
  // takes only what is new.
  await saveSettings(cookie, { popname: 'alice', poppassword: '', popndel: 'on' });
  pop3.deliver('alice', 'Subject: keep one\n\nfirst\n');
  pop3.deliver('alice', 'Subject: keep two\n\nsecond\n');
  let rows = listed(await fetchInbox(cookie));
  assert.equal(rows.size, 8);
  assert.ok(rows.has('keep one') && rows.has('keep two'));
  assert.equal(pop3.holds('alice'), 2);

  rows = listed(await fetchInbox(cookie));
  assert.equal(rows.size, 8, 'nothing is fetched twice');
  assert.equal(pop3.holds('alice'), 2);

  pop3.deliver('alice', 'Subject: keep three\n\nthird\n');
  assert.match(await page(cookie, 'html=mail/index'), /新着メール:<B>1通<\/B>/);
  rows = listed(await fetchInbox(cookie));
  assert.equal(rows.size, 9);
  assert.ok(rows.has('keep three'));
  assert.equal(pop3.holds('alice'), 3);
  assert.doesNotMatch(await page(cookie, 'html=mail/index'), /新着メール:/);
  noSanitizerReports();
});

// --- In the browser --------------------------------------------------------

// Clicks something in `f` that opens a pop-up window; resolves with the
// loaded window.
async function popup(p, f, selector) {
  const [win] = await Promise.all([p.waitForEvent('popup'), f.click(selector)]);
  await win.waitForLoadState('load');
  return win;
}

// Clicks something in a pop-up that sends its form into the main frame;
// resolves once the main frame has loaded the answer.
async function sendToMain(win, main, selector) {
  await Promise.all([main.waitForNavigation(), win.click(selector)]);
  await main.waitForLoadState('load');
}

test('a user sets up the account, reads a Japanese message, saves its attachment, files it and deletes it', async () => {
  const p = await context.newPage();

  // The administrator registers the user.
  let main = await login(server, p, 'admin', adminPassword);
  await main.goto(`${server.url}${CGI}?html=administration/option/user_regist`);
  await main.fill('input[name=account]', 'suzuki');
  await main.fill('input[name=pass1]', 'pw-5678');
  await main.fill('input[name=pass2]', 'pw-5678');
  await main.fill('input[name=name]', '鈴木 次郎');
  await main.fill('input[name=furigana]', 'すずき じろう');
  await submit(main);
  assert.ok((await main.textContent('body')).includes('"鈴木 次郎" 登録されました。'));
  await context.clearCookies();

  pop3.deliver('bob', mixedMail('会議資料の送付', '鈴木様\n\n明日の会議資料です。\nよろしくお願いします。\n', 'minutes.bin'));
  pop3.deliver('bob', 'Subject: plain\n\nsecond message\n');

  // The mail window, through the menu.
  main = await login(server, p, 'suzuki', 'pw-5678');
  const nav = await frame(p, 'nav');
  await Promise.all([main.waitForNavigation(), nav.click('a[href*="html=mail/index"]')]);
  await main.waitForLoadState('load');
  assert.ok((await main.textContent('body')).includes('まずアカウントの設定をおこなってください。'));

  // The account, in the settings pop-up; no copy left on the server.
  const settings = await popup(p, main, 'a:has-text("まずアカウントの設定")');
  assert.equal(await settings.inputValue('input[name=myname]'), '鈴木 次郎');
  await settings.fill('input[name=myaddress]', 'suzuki@example.jp');
  await settings.fill('input[name=smtpaddress]', '127.0.0.1');
  await settings.fill('input[name=popaddress]', '127.0.0.1');
  await settings.fill('input[name=popport]', String(pop3.port));
  await settings.fill('input[name=popname]', 'bob');
  await settings.fill('input[name=poppassword]', 'bob-pw');
  await settings.uncheck('input[name=popndel]');
  await sendToMain(settings, main, 'input[value="  OK  "]');
  if (!settings.isClosed()) await settings.waitForEvent('close');
  let text = await main.textContent('body');
  assert.ok(text.includes('アカウント設定'), text);
  assert.match(text, /新着メール:\s*2通/);

  // Fetch: the inbox lists both messages and the server keeps none.
  await Promise.all([main.waitForNavigation(), main.click('a:text-is("メール受信")')]);
  await main.waitForLoadState('load');
  assert.equal(new URL(main.url()).searchParams.get('action'), 'mailsendreceive');
  text = await main.textContent('body');
  assert.ok(text.includes('会議資料の送付') && text.includes('plain'), text);
  assert.equal(pop3.holds('bob'), 0);

  // The Japanese message in its window.
  const read = await popup(p, main, 'a:has-text("会議資料の送付")');
  assert.equal(await read.title(), 'Subject: 会議資料の送付');
  const readText = await read.textContent('body');
  assert.ok(readText.includes('佐藤花子 <hanako@example.jp>'), readText);
  assert.equal(await read.inputValue('textarea[name=contents]'),
    '鈴木様\n\n明日の会議資料です。\nよろしくお願いします。\n');

  // Its attachment, saved by the browser.
  const downloaded = new Promise((ok) => {
    read.once('download', ok);
    context.once('page', (tab) => tab.once('download', ok));
  });
  await read.click('a:has-text("minutes.bin")');
  const download = await downloaded;
  assert.equal(download.suggestedFilename(), 'minutes.bin');
  assert.ok(readFileSync(await download.path()).equals(binary), 'the saved attachment differs');

  // A new folder below the inbox, through the folder dialog of the main
  // mail page.
  await Promise.all([main.waitForNavigation(), main.click('a:has-text("カテゴリ一覧")')]);
  await main.waitForLoadState('load');
  const dialog = await popup(p, main, 'a:has-text("フォルダ作成")');
  await Promise.all([dialog.waitForNavigation(), dialog.click('a:has-text("受信フォルダ")')]);
  await dialog.fill('input[name=name]', '会議');
  await sendToMain(dialog, main, 'input[value="OK"], input[value="  OK  "]');

  // The message moves there from its window.
  await Promise.all([read.waitForNavigation(), read.click('a:has-text("メール移動")')]);
  await sendToMain(read, main, 'a:has-text("会議")');
  assert.match(main.url(), /action=mailmove/);
  const folder = new URL(main.url()).searchParams.get('folder');
  assert.ok(Number(folder) >= 5, main.url());
  text = await main.textContent('body');
  assert.ok(text.includes('受信フォルダ/会議/') && text.includes('会議資料の送付'), text);
  assert.ok(!text.includes('second message'));
  await main.goto(`${server.url}${CGI}?html=mail/mail_list&folder=1`);
  text = await main.textContent('body');
  assert.ok(!text.includes('会議資料の送付') && text.includes('plain'), text);

  // And is deleted from there.
  await main.goto(`${server.url}${CGI}?html=mail/mail_list&folder=${folder}`);
  await main.check('input[type=checkbox][name^=deleteid]');
  await submit(main, 'input[type=submit][value="削除"]');
  assert.ok((await main.textContent('body')).includes('これらのメールを削除してよろしいですか？'));
  await submit(main, 'input[type=submit]');
  assert.match(main.url(), /action=maildelete/);
  text = await main.textContent('body');
  assert.ok(!text.includes('会議資料の送付'), text);
  assert.equal(await main.locator('input[type=checkbox][name^=deleteid]').count(), 0);
  await p.screenshot({ path: '/tmp/corvane-mail.png' });
  await p.close();
  noSanitizerReports();
});

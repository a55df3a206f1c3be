// The program behind a real Apache: what a browser receives, byte for byte.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, request, sjis, startServer } from './lib/server.mjs';

const MSIE = 'Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)';
const CGI = '/cgi-bin/corvane.cgi';
const decode = (bytes) => new TextDecoder('shift_jis').decode(bytes);

// Test-only templates, installed next to the real ones.
const templates = {
  'e2e/cond.html': [
    '<p>[!& version] [!& rootpath]</p>',
    'a[!& ?$get(x)]<b>x=[!& relay_x]</b>',
    '[!& ?=get(mode):#edit]<i>編集</i>',
    '[!& ?<get(n):#10]small',
    '[!& ?=post(a):#1]query a',
    'end',
    '',
  ].join('\n'),
  'e2e/relay.html': [
    '<form>',
    '[!& relay_note]',
    '[!& relay_before]',
    '[!& relay_only]',
    '[!& relay_missing]',
    '</form>',
    '',
  ].join('\n'),
  // Outside the template directory: a page name must never reach it.
  '../secret.html': 'secret\n',
};

let server;
before(async () => {
  server = await startServer({ templates });
});
after(async () => {
  await server?.stop();
});

// Bytes compared as latin1 text: exact, and a failure shows a readable diff.
function assertBytes(actual, expected) {
  assert.equal(actual.toString('latin1'), expected.toString('latin1'));
}

function assertPageHeaders(res) {
  assert.equal(res.status, 200);
  assert.equal(res.headers['content-type'], 'text/html;charset=Shift_JIS');
  assert.equal(res.headers['cache-control'], 'no-cache');
  assert.equal(res.headers.expires, 'Fri, 12 June 1998 01:02:03 GMT');
}

describe('template conditions through Apache', () => {
  const head = '<p>v1.2 /corvane</p>\n';
  const cases = [
    {
      name: 'no parameters: every condition fails and leaves a bare line feed',
      query: '',
      lines: ['a', '', '', '', 'end'],
    },
    {
      name: 'every condition holds',
      query: '&x=1&mode=edit&n=9&a=1',
      lines: ['a<b>x=<input type=hidden name="x" value="1"></b>', '<i>編集</i>', 'small', 'query a', 'end'],
    },
    {
      name: 'empty x, other case of edit, n at the limit',
      query: '&x=&mode=EDIT&n=10&a=2',
      lines: ['a', '', '', '', 'end'],
    },
    {
      name: 'a compares numerically: 09 < 10',
      query: '&n=09',
      lines: ['a', '', 'small', '', 'end'],
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const res = await request(server, `${CGI}?html=e2e/cond${c.query}`, { headers: { 'User-Agent': MSIE } });
      assertPageHeaders(res);
      assertBytes(res.body, Buffer.concat([Buffer.from(head), sjis(c.lines.join('\n') + '\n')]));
    });
  }

  test('the Japanese text arrives as the Shift_JIS bytes of 編集', async () => {
    const res = await request(server, `${CGI}?html=e2e/cond&mode=edit`, { headers: { 'User-Agent': MSIE } });
    assert.ok(res.body.includes(Buffer.from([0x3c, 0x69, 0x3e, 0x95, 0xd2, 0x8f, 0x57, 0x3c])), res.body.toString('latin1'));
  });

  test('post(a) looks at the query string, not at a posted field', async () => {
    const res = await request(server, `${CGI}?html=e2e/cond`, {
      method: 'POST',
      headers: { 'User-Agent': MSIE, 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'a=1&x=2&mode=edit',
    });
    assertPageHeaders(res);
    assertBytes(res.body, Buffer.concat([Buffer.from(head), sjis('a\n\n\n\nend\n')]));
  });
});

describe('multipart form data through Apache', () => {
  const boundary = '----corvaneE2Eb0undary7d1';
  // A file whose bytes look like the parser's own markers: line breaks,
  // dashes, a cut-off delimiter, a NUL, a blank line that ends headers.
  const fileBytes = Buffer.concat([
    Buffer.from([0x47, 0x49, 0x46, 0x00, 0xff, 0x0d, 0x0a]),
    Buffer.from('--\r\n--notours\r\n\r\nname="note"\r\n--' + boundary.slice(0, 12) + '\r\n-'),
    Buffer.from([0x81, 0x5c, 0x0d]),
  ]);

  function part(headers, data) {
    return Buffer.concat([Buffer.from(`--${boundary}\r\n${headers}\r\n\r\n`), data, Buffer.from('\r\n')]);
  }

  // Multipart data is not URL-encoded: '+' and '%' are what the user typed
  // and stay; only the angle brackets are escaped, as for any field.
  test('fields around a binary file part are relayed byte for byte', async () => {
    const body = Buffer.concat([
      part('Content-Disposition: form-data; name="before"', Buffer.from('50%25 off')),
      part(
        'Content-Disposition: form-data; name="upload"; filename="C:\\docs\\data.bin"\r\nContent-Type: application/octet-stream',
        fileBytes,
      ),
      // What a browser sends from a Shift_JIS page: the field in Shift_JIS.
      part('Content-Disposition: form-data; name="note"', Buffer.concat([sjis('表計算'), Buffer.from(' 1+1 <b>')])),
      Buffer.from(`--${boundary}--\r\n`),
    ]);
    const res = await request(server, `${CGI}?html=e2e/relay&before=fromquery&only=q1`, {
      method: 'POST',
      headers: {
        'User-Agent': MSIE,
        'Content-Type': `multipart/form-data; boundary=${boundary}`,
        'Content-Length': String(body.length),
      },
      body,
    });
    assertPageHeaders(res);
    const expected = Buffer.concat([
      Buffer.from('<form>\n<input type=hidden name="note" value="'),
      Buffer.from([0x95, 0x5c, 0x8c, 0x76, 0x8e, 0x5a]), // 表計算
      Buffer.from(' 1+1 &lt;b&gt;">\n'),
      Buffer.from('<input type=hidden name="before" value="50%25 off">\n'),
      Buffer.from('<input type=hidden name="only" value="q1">\n'),
      Buffer.from('\n</form>\n'),
    ]);
    assertBytes(res.body, expected);
  });
});

describe('error pages through Apache', () => {
  test('a missing template gives Error:04 with the path', async () => {
    const res = await request(server, `${CGI}?html=e2e/nosuch`, { headers: { 'User-Agent': MSIE } });
    assertPageHeaders(res);
    const text = decode(res.body);
    assert.match(text, /Error:04/);
    const path = join(server.home, 'htdocs', 'corvane', 'e2e', 'nosuch.html');
    assert.ok(text.includes(`ファイルが開けません。 :: <br>"${path}"`), text);
  });

  test('a missing template lists the posted field names first', async () => {
    const res = await request(server, `${CGI}?html=e2e/nosuch`, {
      method: 'POST',
      headers: { 'User-Agent': MSIE, 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'b=2&a=1',
    });
    assertPageHeaders(res);
    const text = decode(res.body);
    assert.ok(text.startsWith('postdata[0] b<BR>\npostdata[1] a<BR>\n'), text);
    assert.match(text, /Error:04/);
  });

  test('a page name cannot leave the template directory', async () => {
    const res = await request(server, `${CGI}?html=../secret`, { headers: { 'User-Agent': MSIE } });
    assertPageHeaders(res);
    const text = decode(res.body);
    assert.match(text, /Error:04/);
    assert.ok(!text.includes('secret\n'), text);
  });

  test('a request without a User-Agent gives Error:02', async () => {
    const res = await request(server, `${CGI}?html=e2e/cond`);
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-type'], 'text/html');
    const text = decode(res.body);
    assert.match(text, /Error:02/);
    assert.ok(text.includes('環境変数が読み取れません。'), text);
  });
});

describe('static files', () => {
  const cases = [
    { path: '/corvane/index.html', status: 403 },
    { path: '/corvane/e2e/cond.html', status: 403 },
    { path: '/corvane/', status: 403 },
  ];
  for (const c of cases) {
    test(`templates are not served: ${c.path}`, async () => {
      const res = await request(server, c.path);
      assert.equal(res.status, c.status);
      assert.ok(!res.body.includes(Buffer.from('[!& ')), 'template text leaked');
    });
  }

  test('images are served as they are in the repository', async () => {
    const res = await request(server, '/corvane/images/logo_corvane_office.gif');
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-type'], 'image/gif');
    assertBytes(res.body, readFileSync(join(repoRoot, 'templates', 'images', 'logo_corvane_office.gif')));
  });

  test('the site root leads to the program', async () => {
    const res = await request(server, '/');
    assert.equal(res.status, 302);
    assert.equal(new URL(res.headers.location, server.url).pathname, CGI);
  });
});

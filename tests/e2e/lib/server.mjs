// A throw-away Corvane Office installation served by a real Apache on a free
// loopback port. Every test file starts its own and stops it in after(), so a
// failing test never leaves a server or a home directory behind.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const apacheBin = process.env.APACHE_BIN || '/usr/sbin/apache2';

// Servers still running when the process ends (a crash, an abort) are killed
// and their homes removed on the way out.
const live = new Set();
process.on('exit', () => {
  for (const s of live) s.kill();
});
for (const [signal, code] of [['SIGINT', 130], ['SIGTERM', 143]]) {
  process.on(signal, () => process.exit(code));
}

// UTF-8 text -> the Shift_JIS (CP932) bytes the program reads and writes,
// through the same converter that installs the templates.
export function sjis(text) {
  return execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], { input: text });
}

// Apache runs in a process group of its own (see startServer): a hard stop
// takes its children with it.
function killGroup(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

async function freePort() {
  return new Promise((ok, fail) => {
    const srv = createServer();
    srv.on('error', fail);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => ok(port));
    });
  });
}

function run(script, args, env = {}) {
  execFileSync('bash', [join(repoRoot, 'scripts', script), ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
}

// The administrator's password of every test installation.
export const adminPassword = 'e2e-Admin1';

// Starts Apache over a new installation. `templates` maps template paths below
// htdocs/corvane (e.g. "e2e/cond.html") to UTF-8 text, converted to Shift_JIS
// like the real ones, or to a Buffer written as it is.
export async function startServer({ templates = {} } = {}) {
  const cgi = process.env.CORVANE_CGI || join(repoRoot, 'build', 'corvane.cgi');
  if (!existsSync(cgi)) throw new Error(`no CGI program at ${cgi}: build first`);
  if (!existsSync(apacheBin)) throw new Error(`no Apache at ${apacheBin}`);

  const home = mkdtempSync('/tmp/corvane-e2e-');
  chmodSync(home, 0o755);
  let child = null;
  const server = {
    home,
    port: 0,
    url: '',
    log: () => {
      const f = join(home, 'apache', 'logs', 'error.log');
      return existsSync(f) ? readFileSync(f, 'utf8') : '';
    },
    kill: () => {
      if (child && child.exitCode === null) killGroup(child);
      rmSync(home, { recursive: true, force: true });
      live.delete(server);
    },
    stop: async () => {
      if (child && child.exitCode === null && child.signalCode === null) {
        const gone = new Promise((ok) => child.once('exit', ok));
        child.kill('SIGTERM');
        const timer = setTimeout(() => killGroup(child), 10000);
        await gone;
        clearTimeout(timer);
      }
      rmSync(home, { recursive: true, force: true });
      live.delete(server);
    },
  };
  live.add(server);

  try {
    server.port = await freePort();
    server.url = `http://127.0.0.1:${server.port}`;
    const passwordFile = join(home, 'admin-password');
    writeFileSync(passwordFile, `${adminPassword}\n`, { mode: 0o600 });
    run('install-home', [home, cgi], { CORVANE_ADMIN_PASSWORD_FILE: passwordFile });
    rmSync(passwordFile);
    run('apache-conf', [home, String(server.port)]);
    for (const [rel, body] of Object.entries(templates)) {
      const file = join(home, 'htdocs', 'corvane', rel);
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, Buffer.isBuffer(body) ? body : sjis(body), { mode: 0o644 });
    }

    let stderr = '';
    // Its own process group: on the way down Apache signals its whole group,
    // which must not include this test process.
    child = spawn(apacheBin, ['-f', join(home, 'apache', 'httpd.conf'), '-DFOREGROUND'], {
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
    });
    child.stderr.on('data', (d) => { stderr += d; });
    await waitUntilAnswering(server, child, () => stderr);
    return server;
  } catch (err) {
    await server.stop();
    throw err;
  }
}

async function waitUntilAnswering(server, child, stderr) {
  const deadline = Date.now() + 20000;
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`Apache ended at start:\n${stderr()}\n${server.log()}`);
    }
    try {
      await request(server, '/corvane/images/1pix.gif');
      return;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`Apache does not answer:\n${stderr()}\n${server.log()}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

// One request with the whole answer as bytes. Plain node:http, so that only
// the headers given are sent (no implicit User-Agent).
export function request(server, path, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((ok, fail) => {
    const req = http.request(server.url + path, { method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', fail);
    });
    req.on('error', fail);
    req.end(body);
  });
}

// A throw-away POP3 server (Dovecot, through scripts/pop3-server) with the
// given accounts ({ name: password }). Messages are delivered the maildir way
// (written under tmp/, renamed into new/), so the server never sees half a
// message. holds(user) counts what the server still keeps for a user.
export async function startPop3Server(accounts) {
  const dir = mkdtempSync('/tmp/corvane-pop3-e2e-');
  const pairs = Object.entries(accounts).map(([name, password]) => `${name}:${password}`);
  // The port comes back through a file: the daemon inherits the script's
  // output, so a pipe would stay open for as long as Dovecot runs.
  const logFile = join(dir, 'start.out');
  const out = openSync(logFile, 'w');
  let port;
  try {
    execFileSync('bash', [join(repoRoot, 'scripts', 'pop3-server'), 'start', dir, ...pairs], {
      stdio: ['ignore', out, out],
    });
    port = Number(readFileSync(join(dir, 'port'), 'utf8').trim());
  } catch (err) {
    const log = existsSync(logFile) ? readFileSync(logFile, 'utf8') : '';
    rmSync(dir, { recursive: true, force: true });
    throw new Error(`pop3-server did not start: ${err.message}\n${log}`);
  } finally {
    closeSync(out);
  }
  const box = (user) => join(dir, 'home', user, 'Maildir');
  let serial = 0;
  const pop3 = {
    dir,
    port,
    deliver(user, text) {
      const name = `${Date.now()}.e2e${++serial}.localhost`;
      const tmp = join(box(user), 'tmp', name);
      writeFileSync(tmp, text, { mode: 0o666 });
      renameSync(tmp, join(box(user), 'new', name));
    },
    holds(user) {
      return ['new', 'cur'].reduce(
        (n, sub) => n + readdirSync(join(box(user), sub)).filter((f) => !f.startsWith('.')).length, 0);
    },
    stop() {
      live.delete(pop3);
      try {
        execFileSync('bash', [join(repoRoot, 'scripts', 'pop3-server'), 'stop', dir], { stdio: 'ignore' });
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  };
  // Stopped on the way out like the web servers, should the tests end early.
  pop3.kill = pop3.stop;
  live.add(pop3);
  return pop3;
}

// Starts the whole system for a test run: a virtual display, the host with
// automation and the test control, and WebKitWebDriver attached to the host's
// window. Every run gets its own temporary home and XDG folders.
import { spawn, execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { writeSync } from 'node:fs';
import { mkdtemp, mkdir, open, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';

export const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const hostBinary = process.env.OLVY_HOST ?? join(root, 'build/debug/src/olvy-os');
export const claudeStandin = process.env.OLVY_CLAUDE_STANDIN ?? join(root, 'build/debug/tools/olvy-claude-standin');

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The reason of a web-process death of the running system's page that no
// wait has reported yet; null when none. Set from the host's log.
const pageDeaths = { unreported: null, expected: false };
const pageLost = /Window '[^']+' lost its page: the web process (.+)\.$/;

// Retries `check` until it gives a truthy value; gives up at the time limit or when `signal`
// aborts, and at once when the page's web process dies (unless the test expects that).
async function until(what, check, limitMs, signal) {
  const deadline = Date.now() + limitMs;
  let last;
  while (Date.now() < deadline) {
    if (signal?.aborted) throw new Error(`${what}: given up`);
    if (pageDeaths.unreported !== null && !pageDeaths.expected) {
      const reason = pageDeaths.unreported;
      pageDeaths.unreported = null;
      throw new Error(`${what}: the page's web process died: ${reason}`);
    }
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    await sleep(100);
  }
  throw new Error(`${what} did not happen within ${limitMs} ms${last ? `: ${last.message}` : ''}`);
}

/** What `read()` gives, once `holds(value)` is true for it (a null or missing value never holds). */
function untilHolds(what, read, holds, limitMs) {
  return until(
    what,
    async () => {
      const value = await read();
      return value && holds(value) ? value : null;
    },
    limitMs,
  );
}

// A check for `until` that asks WebKitWebDriver for a session with the host. A slow request is
// waited for again rather than sent twice (the host takes one session at a time, so a second
// request would be refused once the first gets through); a refused one is sent again.
function sessionRequests(server) {
  let pending;
  return () => {
    pending ??= new Builder()
      .usingServer(server)
      .forBrowser('Olvy OS')
      .build()
      .catch((error) => {
        pending = undefined;
        throw error;
      });
    return withinMs(pending, 15_000, 'a session request');
  };
}

// Xvfb picks a free display itself and writes its number to the given descriptor.
// `track` gets each process as it starts, so a failed start still stops it.
export function startDisplay(log, track) {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', log, log, 'pipe'],
    });
    track(xvfb);
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done({ process: xvfb, display: `:${text.trim()}` });
    });
    xvfb.once('error', fail);
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended with status ${code} before it was ready`)));
  });
}

// Calls `onLine` with each line appended to `file` from now on, until `signal` aborts.
function followLines(file, onLine, signal) {
  let offset = 0;
  let rest = '';
  const timer = setInterval(async () => {
    const handle = await open(file, 'r').catch(() => null);
    if (!handle) return;
    try {
      const { size } = await handle.stat();
      if (size <= offset) return;
      const buffer = Buffer.alloc(size - offset);
      const { bytesRead } = await handle.read(buffer, 0, buffer.length, offset);
      offset += bytesRead;
      const lines = (rest + buffer.subarray(0, bytesRead).toString('utf8')).split('\n');
      rest = lines.pop();
      for (const line of lines) onLine(line);
    } finally {
      await handle.close();
    }
  }, 200);
  timer.unref();
  signal.addEventListener('abort', () => clearInterval(timer));
}

// A display of the run's pool (OLVY_E2E_DISPLAYS, started by e2e/run) that no other file holds,
// taken by creating its lock file; a lock whose process is gone is taken over. Null without a
// pool or when every display is held: the file then starts its own.
async function claimDisplay() {
  for (const display of (process.env.OLVY_E2E_DISPLAYS ?? '').split(' ').filter(Boolean)) {
    const lock = join(root, 'build/e2e', `display-${display.slice(1)}.lock`);
    for (let attempt = 0; attempt < 2; attempt += 1) {
      try {
        await writeFile(lock, String(process.pid), { flag: 'wx' });
        return { display, release: () => rm(lock, { force: true }) };
      } catch (error) {
        if (error.code !== 'EEXIST') throw error;
        const holder = Number(await readFile(lock, 'utf8').catch(() => ''));
        if (holder > 0 && (await processRuns(holder))) break;
        await rm(lock, { force: true });
      }
    }
  }
  return null;
}

function stopProcess(child, signal = 'SIGTERM', graceMs = 5000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
    child.once('exit', () => {
      clearTimeout(timer);
      done();
    });
    child.kill(signal);
  });
}

function withinMs(promise, ms, what) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The origin of the cloud stand-in this process started last (a live
// binding, for helpers that do not hold the system); `system.cloudOrigin` is
// the same for one system. Each run's stand-in takes a free port, which the
// host gets through --cloud-url.
export let cloudOrigin;

// The line the stand-in prints once it listens, with the origin it chose.
const listening = /Cloud stand-in listening on (http:\/\/127\.0\.0\.1:\d+)\/api/;

// The cloud stand-in on a free port (or on `origin`'s), with its control
// interface on under a token made for this run. Its output goes to `log` (a
// descriptor, or 'ignore'); its first line names the port.
export async function startCloud(log, signal, origin, track = () => {}) {
  const token = randomBytes(24).toString('hex');
  if (origin) {
    const taken = await fetch(`${origin}/api/health`).then(() => true, () => false);
    if (taken) throw new Error(`something already answers on ${origin}; the cloud stand-in needs that port`);
  }
  const dir = join(root, 'cloud-standin');
  // One process (tsx as a loader, not as a launcher), so stopping it stops the server. A whole run
  // bundles the stand-in once (e2e/run) and names the bundle, which starts faster than tsx.
  const bundle = process.env.OLVY_STANDIN_BUNDLE;
  const child = spawn(process.execPath, bundle ? [bundle] : ['--import', 'tsx', 'src/main.ts'], {
    cwd: dir,
    env: { ...process.env, OLVY_STANDIN_PORT: origin ? new URL(origin).port : '0', OLVY_STANDIN_CONTROL_TOKEN: token },
    stdio: ['ignore', 'pipe', log],
  });
  track(child);
  let seen = '';
  const started = new Promise((done) => {
    child.stdout.on('data', (chunk) => {
      if (typeof log === 'number') writeSync(log, chunk);
      if (seen === null) return;
      seen += chunk;
      const found = listening.exec(seen);
      if (found) {
        seen = null;
        done(found[1]);
      }
    });
  });
  const ended = new Promise((_, fail) => {
    child.once('exit', (code) => fail(new Error(`the cloud stand-in ended with status ${code}`)));
    child.once('error', fail);
  });
  ended.catch(() => {});
  const given = new Promise((_, fail) => signal?.addEventListener('abort', () => fail(new Error('the cloud stand-in: given up'))));
  given.catch(() => {});
  const url = await Promise.race([withinMs(started, 30_000, 'the cloud stand-in start'), ended, given]);
  await Promise.race([until('the cloud stand-in', async () => (await fetch(`${url}/api/health`)).ok, 30_000, signal), ended]);
  cloudOrigin = url;
  // Control requests: JSON in, JSON out; a refusal fails with the stand-in's answer.
  const control = async (method, path, body) => {
    const response = await fetch(`${url}/__control${path}`, {
      method,
      headers: { 'X-Olvy-Control-Token': token, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`control ${method} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };
  return { process: child, control, url };
}

// A private session bus with a keyring daemon unlocked by a throw-away
// password, so the host's keychain answers at once instead of reaching for a
// desktop keyring that would ask for a password on the display.
async function startKeyring(env, log, signal, track) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=3'], {
    env,
    stdio: ['ignore', log, log, 'pipe'],
  });
  track(bus);
  const address = await new Promise((done, fail) => {
    let text = '';
    bus.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    bus.once('error', fail);
    bus.once('exit', (code) => fail(new Error(`dbus-daemon ended with status ${code} before it was ready`)));
  });
  const withBus = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env: withBus,
    stdio: ['pipe', log, log],
  });
  track(keyring);
  keyring.stdin.end(randomBytes(16).toString('hex'));
  // Until the daemon owns the name, the bus would start a second, locked one.
  await until(
    'the keyring daemon',
    () =>
      execFileSync('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
        'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'], { env: withBus, encoding: 'utf8' })
        .includes('boolean true'),
    20_000,
    signal,
  );
  return address;
}

/**
 * The system under test. `start()` brings everything up and fills in
 * { driver, display, home, logFile }; `stop()` ends whatever was started,
 * also after a failed or unfinished start, so no process outlives the run.
 * `extraEnv` is added to the host's environment. With `cloud`, the cloud
 * stand-in runs too, before the host, and `system.cloud(method, path, body)`
 * calls its control interface. With `keyring`, the host gets a keychain of
 * its own (a private session bus and an unlocked keyring). With `updates`
 * (`{version, notes?, pub_date?, payload?, signature?}`, which implies
 * `cloud`), the stand-in offers that release and the host's updater is
 * pointed at it: its manifest, its signing key, and a file of the run's own
 * (`system.updateTarget`) replaced instead of the host program. With
 * `reducedMotion`, the run's GTK settings turn animations off, which the web
 * view reports to pages as a reduced-motion preference. With `claude`, the
 * Claude Code stand-in tool is first on the host's PATH as `claude`, with a
 * folder of its own for its script (`system.claudeScript(script)`) and its
 * journal (`system.claudeJournal(event?)`). With `webgl` false, the page draws no 3D
 * world: the window opens on the page with it off, and the page's own switch in page
 * storage keeps it off.
 */
export function createSystem({
  extraEnv = {},
  cloud = false,
  keyring = false,
  updates,
  reducedMotion = false,
  claude = false,
  // false: the window opens on the page with the 3D world off, and the page's own switch keeps it
  // off for every later page of the run (its storage outlives reloads); files about the world keep it on.
  webgl = true,
  // Another program in the host's place (a benchmark's reference), and arguments added to its own.
  program = hostBinary,
  programArgs = [],
} = {}) {
  // The system opener is a stand-in that writes each target it gets on a line of `opened`.
  const children = [];
  let scratch;
  let log;
  let control;
  let stopped = false;
  const abandon = new AbortController();
  const stopping = new AbortController();
  let launchEnv;
  let openedFile;
  let host;
  let claudeFolder;
  let driverServer;
  // How many of `children` were started before the host: its display, bus, keyring and stand-in.
  let services;
  // The pool's display this system holds, if it took one.
  let claimed;

  // One test command a line; paths in a chooser answer are separated by tabs.
  async function controlLine(line) {
    const fifo = await open(control, 'w');
    await fifo.write(`${line}\n`);
    await fifo.close();
  }
  function chooserPaths(paths) {
    const list = Array.isArray(paths) ? paths : [paths];
    if (list.length === 0 || list.some((path) => typeof path !== 'string' || path === '' || /[\t\n]/.test(path))) {
      throw new Error('chooser paths are non-empty texts without tabs or line feeds');
    }
    return list.join('\t');
  }

  const system = {
    driver: undefined,
    display: undefined,
    home: undefined,
    logFile: undefined,
    cloud: undefined,
    cloudOrigin: undefined,
    updateTarget: undefined,
    // The reasons of the page deaths the host logged, in order ("crashed", ...).
    pageDeaths: [],

    async start() {
      scratch = await mkdtemp(join(tmpdir(), 'olvy-e2e-'));
      const folders = {
        HOME: join(scratch, 'home'),
        XDG_CONFIG_HOME: join(scratch, 'config'),
        XDG_DATA_HOME: join(scratch, 'data'),
        XDG_CACHE_HOME: join(scratch, 'cache'),
        XDG_RUNTIME_DIR: join(scratch, 'runtime'),
      };
      for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true, mode: 0o700 });
      await mkdir(join(root, 'build/e2e'), { recursive: true });
      if (reducedMotion) {
        const gtk = join(folders.XDG_CONFIG_HOME, 'gtk-3.0');
        await mkdir(gtk, { recursive: true, mode: 0o700 });
        await writeFile(join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
      }
      system.home = folders.HOME;
      system.logFile = join(scratch, 'system.log');
      const bin = join(scratch, 'bin');
      await mkdir(bin);
      openedFile = join(scratch, 'opened');
      await writeFile(join(bin, 'xdg-open'), '#!/bin/sh\nprintf \'%s\\n\' "$@" >>"$OLVY_E2E_OPENED"\n', { mode: 0o755 });
      log = await open(system.logFile, 'a');

      // The stand-in, the keyring and the display start side by side; only the host waits for them.
      const track = (child) => children.push(child);
      const cloudStarted = cloud || updates ? startCloud(log.fd, abandon.signal, undefined, track) : null;
      cloudStarted?.catch(() => {});
      const keyringStarted = keyring ? startKeyring({ ...process.env, ...folders }, log.fd, abandon.signal, track) : null;
      keyringStarted?.catch(() => {});
      let claudeEnv = {};
      let claudeBin = '';
      if (claude) {
        claudeFolder = join(scratch, 'claude');
        claudeBin = join(claudeFolder, 'bin');
        await mkdir(claudeBin, { recursive: true, mode: 0o700 });
        await writeFile(join(claudeBin, 'claude'), `#!/bin/sh\nexec ${JSON.stringify(claudeStandin)} claude "$@"\n`, {
          mode: 0o755,
        });
        await system.claudeScript({});
        claudeEnv = {
          OLVY_CLAUDE_SCRIPT: join(claudeFolder, 'script.json'),
          OLVY_CLAUDE_JOURNAL: join(claudeFolder, 'journal.jsonl'),
        };
      }
      claimed = await claimDisplay();
      system.display = claimed?.display ?? (await startDisplay(log.fd, track)).display;
      const bus = keyringStarted ? { DBUS_SESSION_BUS_ADDRESS: await keyringStarted } : {};
      let updater = {};
      if (cloudStarted) {
        const standin = await cloudStarted;
        system.cloud = standin.control;
        system.cloudOrigin = standin.url;
      }
      if (updates) {
        await system.cloud('PUT', '/update', {
          payload: Buffer.from('#!/bin/sh\nexit 0\n').toString('base64'),
          signature: 'valid',
          ...updates,
        });
        const { pubkey } = await system.cloud('GET', '/update/key');
        system.updateTarget = join(scratch, 'installed-program');
        await writeFile(system.updateTarget, 'the running version\n', { mode: 0o755 });
        updater = {
          OLVY_TEST_UPDATER_ENDPOINT: `${system.cloudOrigin}/api/update/latest.json`,
          OLVY_TEST_UPDATER_PUBKEY: pubkey,
          OLVY_TEST_UPDATER_INSTALL_TO: system.updateTarget,
        };
      }
      control = join(scratch, 'control.fifo');
      execFileSync('mkfifo', ['-m', '600', control]);
      const inspectorPort = await freePort();
      const driverPort = await freePort();
      const env = {
        ...process.env,
        // The extension relay, when a test starts it, on a free port unless the test names one.
        OLVY_RELAY_PORT: '0',
        ...folders,
        ...extraEnv,
        ...bus,
        ...updater,
        ...claudeEnv,
        DISPLAY: system.display,
        PATH: `${claudeBin ? `${claudeBin}:` : ''}${bin}:${process.env.PATH}`,
        OLVY_E2E_OPENED: openedFile,
        ASAN_OPTIONS: 'detect_leaks=0',
        ...(webgl ? {} : { OLVY_TEST_START_PAGE: 'index.html?webgl=off' }),
        // The media framework's plugin list, scanned once and kept for every run rather than per home.
        GST_REGISTRY: join(root, 'build/e2e/gst-registry.bin'),
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`,
      };
      delete env.WAYLAND_DISPLAY;
      launchEnv = { ...env };
      delete launchEnv.WEBKIT_INSPECTOR_SERVER;
      // Without a stand-in, a privileged port nobody listens on: the page's cloud calls fail at
      // once instead of reaching another run's stand-in.
      const cloudUrl = system.cloudOrigin ?? 'http://127.0.0.1:9';
      services = children.length;
      host = spawn(program, ['--automation', '--test-control', control, '--cloud-url', cloudUrl, ...programArgs], {
        env,
        stdio: ['ignore', log.fd, log.fd],
      });
      children.push(host);
      pageDeaths.unreported = null;
      pageDeaths.expected = false;
      followLines(
        system.logFile,
        (line) => {
          const lost = pageLost.exec(line);
          if (lost) {
            system.pageDeaths.push(lost[1]);
            pageDeaths.unreported = lost[1];
          }
        },
        stopping.signal,
      );
      const hostEnded = new Promise((_, fail) => {
        host.once('exit', (code, signal) =>
          fail(new Error(`the host ended (${signal ?? `status ${code}`}) before it could be driven`)));
        host.once('error', fail);
      });
      hostEnded.catch(() => {});
      const webdriver = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
        env,
        stdio: ['ignore', log.fd, log.fd],
      });
      children.push(webdriver);

      const server = `http://127.0.0.1:${driverPort}`;
      driverServer = server;
      await until('WebKitWebDriver start', async () => (await fetch(`${server}/status`)).ok, 20_000, abandon.signal);
      // The host's inspector server comes up with its web context; retry until it answers.
      const session = until(
        'a WebDriver session with the host',
        sessionRequests(server),
        60_000,
        abandon.signal,
      );
      session.catch(() => {});
      try {
        system.driver = await Promise.race([session, hostEnded]);
      } finally {
        abandon.abort();
      }
      await until(
        'the first page',
        async () => (await system.driver.executeScript('return document.readyState')) === 'complete',
        30_000,
      );
      // The first page opened with the 3D world off by its address; the page's storage keeps it off
      // for every later page.
      if (!webgl) await system.driver.executeScript("localStorage.setItem('olvy.webgl', 'off')");
      return system;
    },

    // Starts the host once more, as a user would, with the same folders and
    // display; resolves with its exit status (null when it had to be stopped).
    launchAgain(args = []) {
      const again = spawn(hostBinary, args, { env: launchEnv, stdio: ['ignore', log.fd, log.fd] });
      children.push(again);
      return new Promise((done, fail) => {
        const timer = setTimeout(() => again.kill('SIGKILL'), 30_000);
        again.once('error', fail);
        again.once('exit', (code) => {
          clearTimeout(timer);
          done(code);
        });
      });
    },

    // A fresh WebDriver session with the running host, as `system.driver`: WebKitWebDriver ends
    // its session when the page's web process dies ("session deleted because of page crash").
    async newSession() {
      if (system.driver) await withinMs(system.driver.quit(), 10_000, 'ending the session').catch(() => {});
      system.driver = await until(
        'a new WebDriver session with the host',
        sessionRequests(driverServer),
        60_000,
      );
      return system.driver;
    },

    // The host's process id.
    get hostPid() {
      return host?.pid;
    },

    // Whether a death of the page's web process fails the wait that sees it
    // (the default) or is what the test is about.
    expectPageDeaths(expected = true) {
      pageDeaths.expected = expected;
      pageDeaths.unreported = null;
    },

    // Presses the Reload button a window shows once its page stopped coming back.
    async pressReload(label) {
      await controlLine(`reload ${label}`);
    },

    // How the host ended ("status 1", "SIGABRT"); null while it runs.
    hostEnded() {
      if (!host || (host.exitCode === null && host.signalCode === null)) return null;
      return host.signalCode ?? `status ${host.exitCode}`;
    },

    // The targets the host handed to the system opener, in order.
    async opened() {
      const text = await readFile(openedFile, 'utf8').catch(() => '');
      return text.split('\n').filter(Boolean);
    },

    // How the Claude Code stand-in answers from now on (its script language is
    // in tools/claude_standin); every launch reads it afresh.
    async claudeScript(script) {
      if (!claudeFolder) throw new Error('the system runs without the Claude Code stand-in');
      await writeFile(join(claudeFolder, 'script.json'), JSON.stringify(script));
    },

    // The stand-in's journal, of one event kind when given ("start", "input",
    // "mcp"). A start's MCP settings come parsed, with their bearer masked.
    async claudeJournal(event) {
      if (!claudeFolder) throw new Error('the system runs without the Claude Code stand-in');
      const text = await readFile(join(claudeFolder, 'journal.jsonl'), 'utf8').catch(() => '');
      return text
        .split('\n')
        .filter(Boolean)
        .map((line) => JSON.parse(line))
        .filter((entry) => event === undefined || entry.event === event)
        .map((entry) => (typeof entry.mcp_config === 'string' ? { ...entry, mcp_config: maskedMcp(entry.mcp_config) } : entry));
    },

    // Picks a menu item through the host's test control ("View > Zoom > 75%").
    async chooseMenuItem(path) {
      await controlLine(`menu ${path}`);
    },

    // Answers the open native file chooser (save, folder or open), or the next
    // one, with a path, as the user would by choosing it; several paths answer
    // an open chooser that allows several.
    async answerDialog(paths) {
      await controlLine(`dialog path ${chooserPaths(paths)}`);
    },

    async cancelDialog() {
      await controlLine('dialog cancel');
    },

    // Uses the window's own close control, as the user would.
    async closeWindow(label) {
      await controlLine(`close ${label}`);
    },

    // Answers the chooser of the page's file input the user has just clicked
    // (the focused element) with these files. Under WebDriver the web view's
    // own chooser never shows: the driver's session answers it, with files
    // only when they are handed to the input through the driver.
    async answerFileChooser(paths) {
      const list = chooserPaths(paths).split('\t');
      const input = await system.driver.switchTo().activeElement();
      const type = await input.getAttribute('type');
      if (type !== 'file') throw new Error(`the focused element is not a file input (${type})`);
      await input.sendKeys(list.join('\n'));
    },

    // `showLog` prints the end of the processes' output, for a run that went wrong.
    async stop({ showLog = false } = {}) {
      if (stopped) return;
      stopped = true;
      abandon.abort();
      stopping.abort();
      if (showLog && system.driver) await printPageState(system.driver);
      if (system.driver) await withinMs(system.driver.quit(), 10_000, 'ending the session').catch(() => {});
      // The host and its driver first, while the host can still reach its display, bus and
      // stand-in as it shuts down; then those, all at once.
      const started = children.splice(0, services ?? children.length);
      await Promise.all(children.map((child) => stopProcess(child)));
      await Promise.all(started.map((child) => stopProcess(child)));
      await claimed?.release();
      await log?.close().catch(() => {});
      if (showLog && system.logFile) {
        const lines = (await readFile(system.logFile, 'utf8').catch(() => '')).trimEnd().split('\n');
        console.error(`--- the last lines of ${system.logFile}\n${lines.slice(-60).join('\n')}`);
      }
      if (scratch && !process.env.OLVY_E2E_KEEP) await rm(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }).catch(() => {});
    },
  };
  return system;
}

// What a failed run's page was doing: whether it was seen, drew frames and still answered.
async function printPageState(driver) {
  const state = await withinMs(
    driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const started = performance.now();
      let frames = 0;
      const count = () => { frames += 1; if (performance.now() - started < 1000) requestAnimationFrame(count); };
      requestAnimationFrame(count);
      setTimeout(() => done({ path: location.pathname, visibility: document.visibilityState, focused: document.hasFocus(), framesInOneSecond: frames }), 1000);`),
    10_000,
    'reading the page state',
  ).catch((error) => ({ unanswered: error.message }));
  console.error(`--- the page: ${JSON.stringify(state)}`);
}

// A tool's MCP settings with the bearer masked, so no test output ever shows it.
function maskedMcp(text) {
  try {
    const settings = JSON.parse(text);
    for (const server of Object.values(settings?.mcpServers ?? {})) {
      if (server?.headers?.Authorization) server.headers.Authorization = 'Bearer [masked]';
    }
    return settings;
  } catch {
    return null;
  }
}

// Whether a process still runs (a zombie waiting for its parent does not).
export async function processRuns(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null);
  if (stat === null) return false;
  return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
}

export { freePort, until, untilHolds, sleep };

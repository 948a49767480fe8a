// olvy-invoke, the host's dispatcher without a window, fed one line at a time
// in a private home; each call resolves with its answer line, and the events
// and journal entries it prints are kept in order.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { root } from './system.mjs';

export const invokeBinary = process.env.OLVY_INVOKE ?? join(root, 'build/debug/tools/olvy-invoke');

/** Starts olvy-invoke with `args` (e.g. ['--scenario', file]). */
export async function startInvoke(args = [], env = {}) {
  const home = await mkdtemp(join(tmpdir(), 'olvy-invoke-e2e-'));
  const child = spawn(invokeBinary, ['--timeout', '170', ...args], {
    env: {
      ...process.env,
      HOME: join(home, 'home'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      ...env,
    },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const waiting = [];
  const events = [];
  const journal = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const message = JSON.parse(line);
    if ('event' in message) events.push(message);
    else if ('journal' in message) journal.push(message.journal);
    else if ('seq' in message) waiting.shift()?.(message);
  });
  return {
    /** The private home the host runs in. */
    home: join(home, 'home'),
    events,
    journal,
    async call(cmd, callArgs = {}) {
      // The driving gate takes at most three actions a second.
      await new Promise((done) => setTimeout(done, 450));
      return new Promise((done) => {
        waiting.push(done);
        child.stdin.write(JSON.stringify({ cmd, args: callArgs }) + '\n');
      });
    },
    // Replaces sections of the simulated machine; no answer line follows.
    scenario(sections) {
      child.stdin.write(JSON.stringify({ scenario: sections }) + '\n');
    },
    async stop() {
      child.stdin.end();
      if (child.exitCode === null) await new Promise((done) => child.once('exit', done));
      await rm(home, { recursive: true, force: true });
    },
  };
}

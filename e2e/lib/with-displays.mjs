// Runs a command (the test files) with a pool of virtual displays started once
// for it, one for each file that may run at a time: a file then takes a free
// one (system.mjs) instead of starting its own, a second of every file's start.
//   node e2e/lib/with-displays.mjs COUNT COMMAND [ARGUMENTS...]
import { spawn } from 'node:child_process';
import { mkdir, readdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { root, startDisplay } from './system.mjs';

const [count, command, ...args] = process.argv.slice(2);
const servers = [];
const locks = join(root, 'build/e2e');
await mkdir(locks, { recursive: true });
// A run stopped half-way leaves the locks of its files behind.
for (const name of await readdir(locks)) {
  if (/^display-\d+\.lock$/.test(name)) await rm(join(locks, name), { force: true });
}
try {
  for (let i = 0; i < Number(count); i += 1) servers.push(await startDisplay('ignore', () => {}));
} catch (error) {
  for (const server of servers) server.process.kill();
  console.error(`e2e: a virtual display did not start: ${error.message}`);
  process.exit(1);
}
const run = spawn(command, args, {
  stdio: 'inherit',
  env: { ...process.env, OLVY_E2E_DISPLAYS: servers.map((server) => server.display).join(' ') },
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => run.kill(signal));
run.on('exit', (code, signal) => {
  for (const server of servers) server.process.kill();
  process.exitCode = code ?? (signal ? 1 : 0);
});

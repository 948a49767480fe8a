// The page scripts as the host builds them, printed by browser-js-dump, and a
// wrapper that runs library blocks on their own.
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const dumpBinary = process.env.OLVY_BROWSER_JS_DUMP ?? join(root, 'build/debug/tools/browser-js-dump');

/** The text `browser-js-dump name ...args` prints: one script, block or snippet, byte for byte. */
export function built(name, ...args) {
  return execFileSync(dumpBinary, [name, ...args.map(String)], { encoding: 'utf8' });
}

/**
 * One expression that pastes the exact text of the named library blocks (as
 * browser-js-dump names them) and answers the JSON text of `call`, an
 * expression that calls one of their functions.
 */
export function withBlocks(blocks, call) {
  return `(function () {\n${blocks.map((block) => built(block)).join('\n')}\nreturn JSON.stringify(${call});\n})()`;
}

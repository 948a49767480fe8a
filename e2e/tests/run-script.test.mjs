// What ./scripts/run tells a newcomer, with the heavy parts stood in: a copy of
// the script and its helpers runs in a scratch checkout where `cmake` and `npm`
// are small stand-ins that print what the real ones would, and the "host" ends
// at once. The real build, the real stand-in and the real window are not here.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, copyFile, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { root } from '../lib/system.mjs';

const run = promisify(execFile);

const stubs = {
  // Setup has nothing to install here.
  'scripts/setup': '#!/bin/sh\nexit 0\n',
  // `cmake --preset P -DOLVY_WEB_DIST=D` configures; `cmake --build --preset P` builds the host.
  'bin/cmake': `#!/usr/bin/env bash
if [[ $1 == --preset ]]; then
  mkdir -p "build/$2"
  : >"build/$2/build.ninja"
  echo "OLVY_WEB_DIST:PATH=\${3#-DOLVY_WEB_DIST=}" >"build/$2/CMakeCache.txt"
  exit 0
fi
preset=$3
for n in 1 2 3 4 5; do echo "[$n/5] Building CXX object src/part$n.cpp.o"; done
mkdir -p "build/$preset/src"
printf '#!/bin/sh\\necho "the host ran"\\n' >"build/$preset/src/olvy-os"
chmod +x "build/$preset/src/olvy-os"
`,
  // `npm run build -- --outDir D` writes a page; `npm start` (the stand-in) says where it listens and waits to be stopped.
  'bin/npm': `#!/usr/bin/env bash
if [[ $* == *build* ]]; then
  while (($#)); do [[ $1 == --outDir ]] && out=$2; shift; done
  mkdir -p "$out" && echo '<html></html>' >"$out/index.html"
  exit 0
fi
echo "Cloud stand-in listening on http://127.0.0.1:18420/api"
exec sleep 30
`,
};

describe('./scripts/run as a newcomer sees it', { timeout: 60_000 }, () => {
  let scratch;
  let output;

  before(async () => {
    scratch = await mkdtemp(join(tmpdir(), 'olvy-run-script-'));
    for (const file of ['scripts/run', 'scripts/lib/build.sh', 'scripts/lib/steps.sh', 'scripts/lib/accounts.mjs']) {
      await mkdir(dirname(join(scratch, file)), { recursive: true });
      await copyFile(join(root, file), join(scratch, file));
    }
    await mkdir(join(scratch, 'cloud-standin/data'), { recursive: true });
    await mkdir(join(scratch, 'web'), { recursive: true });
    await copyFile(join(root, 'cloud-standin/data/seed.json'), join(scratch, 'cloud-standin/data/seed.json'));
    await writeFile(join(scratch, 'CMakePresets.json'), '{}');
    for (const [file, text] of Object.entries(stubs)) {
      await mkdir(dirname(join(scratch, file)), { recursive: true });
      await writeFile(join(scratch, file), text);
      await chmod(join(scratch, file), 0o755);
    }
    const result = await run(join(scratch, 'scripts/run'), [], {
      cwd: scratch,
      env: {
        ...process.env,
        PATH: `${join(scratch, 'bin')}:${process.env.PATH}`,
        // A desktop session is there: the script starts the host in it and ends with it.
        DISPLAY: ':0',
        DBUS_SESSION_BUS_ADDRESS: 'unix:path=/dev/null',
      },
    });
    output = result.stdout;
  });

  after(async () => {
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  it('names each step as it starts and gives its time at its end, in order', () => {
    const lines = output.split('\n');
    const at = (text) => lines.findIndex((line) => line === text);
    const took = (step) => lines.findIndex((line) => new RegExp(`^run: ${step} took \\d+m \\d\\ds$`).test(line));
    const order = ['installing packages', 'building the interface', 'building the host'].flatMap((step) => [
      at(`run: ${step}…`),
      took(step),
    ]);
    assert.ok(
      order.every((index, i) => index >= 0 && (i === 0 || index > order[i - 1])),
      `steps out of order or missing: ${order}\n${output}`,
    );
  });

  it("shows the compiler's progress as plain lines when not on a terminal", () => {
    const progress = output.split('\n').filter((line) => line.includes('compiling ['));
    assert.deepEqual(
      progress.map((line) => line.trim()),
      ['compiling [1/5]', 'compiling [2/5]', 'compiling [3/5]', 'compiling [4/5]', 'compiling [5/5]'],
    );
    assert.ok(!output.includes('\r'), 'no line is rewritten in place outside a terminal');
  });

  it('prints both seeded accounts with their passwords and codes, then starts the host', async () => {
    const seed = JSON.parse(await readFile(join(root, 'cloud-standin/data/seed.json'), 'utf8'));
    assert.equal(seed.users.length, 2);
    for (const user of seed.users) {
      const line = output.split('\n').find((each) => each.includes(user.email));
      assert.ok(line, `${user.email} is named\n${output}`);
      assert.match(line, new RegExp(`password ${user.password}\\b`));
      assert.match(line, new RegExp(`second-factor code ${user.mfa_code}\\b`));
    }
    assert.match(output, /^\s+personal\s+ada@/m);
    assert.match(output, /^\s+business\s+grace@/m);
    assert.ok(output.indexOf('the host ran') > output.indexOf('grace@'), output);
  });
});

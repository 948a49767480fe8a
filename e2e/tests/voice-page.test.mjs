// The voice session in headless Chromium, which has the WebRTC and media the
// host's web view lacks: the session runs inside a scripted room whose
// microphone is the browser's own (Chromium's fake capture device), and the
// audio tap measures a tone played as the agent's voice.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { pagesDir } from '../lib/fixture-server.mjs';
import { chromiumForSuite } from '../lib/suite.mjs';
import { root } from '../lib/system.mjs';

const builtDir = join(pagesDir, 'built');

/** Bundles the page's script with the interface's own build tool. */
async function buildPage() {
  const { build } = await import(pathToFileURL(join(root, 'web/node_modules/vite/dist/node/index.js')).href);
  await mkdir(builtDir, { recursive: true });
  await build({
    root: join(root, 'web'),
    configFile: false,
    logLevel: 'error',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir: builtDir,
      emptyOutDir: true,
      minify: false,
      lib: {
        entry: join(root, 'web/src/test/voice-page.ts'),
        formats: ['iife'],
        name: 'voicePageBundle',
        fileName: () => 'voice-page.js',
      },
    },
  });
}

const state = 'JSON.stringify(window.voicePage.state())';

describe('the voice session in a browser with WebRTC', { timeout: 120_000 }, () => {
  const harness = chromiumForSuite({
    args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
    ready: buildPage,
  });

  it('turns a real microphone on and sends "wake" on waking, and measures the agent while a tone plays', async () => {
    const { browser, pages } = harness;
    await browser.open(pages.url('voice-session.html'));
    await browser.runUntil('typeof window.voicePage', (type) => type === 'object');
    const asleep = JSON.parse(await browser.run(state));
    assert.equal(asleep.track, null);
    assert.deepEqual(asleep.sent, []);

    await browser.run('window.voicePage.wake()');
    const awake = JSON.parse(
      await browser.runUntil(state, (text) => {
        const now = JSON.parse(text);
        return now.track !== null && now.sent.includes('wake');
      }),
    );
    assert.deepEqual(awake.track, { kind: 'audio', readyState: 'live', enabled: true });
    assert.equal(awake.microphone, 'on');
    assert.deepEqual(awake.sent, ['wake']);

    assert.equal(awake.amplitude, 0);
    await browser.run('window.voicePage.playTone()');
    const measured = JSON.parse(await browser.runUntil(state, (text) => JSON.parse(text).amplitude > 0));
    assert.equal(measured.spectrumLive, true);
  });
});

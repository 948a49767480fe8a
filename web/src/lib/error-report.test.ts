// Crash reports: nothing leaves while reporting is off, one report leaves on
// request with its secrets removed, and the flush is bounded.
import * as Sentry from '@sentry/react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../test/fake-bridge';

type ErrorReport = typeof import('./error-report');
type Webgl = typeof import('./page/webgl');

interface Sent {
  readonly body: string;
  readonly enabledWhileSending: boolean;
}

let bridge: FakeBridge;
let report: ErrorReport;
let webgl: Webgl;
const sent: Sent[] = [];
let hold: Promise<void> | null = null;

const streamAddress = 'https://cloud.test/api/conversations/stream?token=eyJ.stream.secret&since=4';

beforeAll(async () => {
  bridge = installFakeBridge();
  bridge.handle('plugin:app|version', () => '2.0.12');
  bridge.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  vi.resetModules();
  report = await import('./error-report');
  webgl = await import('./page/webgl');
  report.initErrorReports({
    dsn: 'https://public@errors.invalid/1',
    transport: (options) =>
      Sentry.createTransport(options, async (request) => {
        sent.push({
          body: typeof request.body === 'string' ? request.body : new TextDecoder().decode(request.body),
          enabledWhileSending: Sentry.getClient()?.getOptions().enabled === true,
        });
        if (hold) await hold;
        return { statusCode: 200 };
      }),
  });
  await new Promise((done) => setTimeout(done, 10));
});

afterAll(() => bridge.remove());

beforeEach(() => {
  sent.length = 0;
  hold = null;
  vi.restoreAllMocks();
});

/** The event items of what left, as JSON. */
const events = () =>
  sent.flatMap(({ body }) =>
    body
      .split('\n')
      .filter(Boolean)
      .map((line) => JSON.parse(line) as Record<string, unknown>)
      .filter((item) => 'exception' in item),
  );

describe('sendCrashReport', () => {
  it('sends only while it runs, and leaves reporting off', async () => {
    Sentry.captureException(new Error('before any report'));
    await Sentry.flush(100);
    expect(sent).toEqual([]);
    expect(Sentry.getClient()?.getOptions().enabled).toBe(false);

    await report.sendCrashReport(new Error('the view failed'));
    expect(sent.map((s) => s.enabledWhileSending)).toEqual([true]);
    expect(JSON.stringify(events())).toContain('the view failed');
    expect(Sentry.getClient()?.getOptions().enabled).toBe(false);

    Sentry.captureException(new Error('after the report'));
    await Sentry.flush(100);
    expect(sent).toHaveLength(1);
  });

  it('carries the release, the environment and the tags', async () => {
    await report.sendCrashReport(new Error('tagged'));
    const event = events()[0] ?? {};
    expect(event.release).toBe('olvy-desktop@2.0.12');
    expect(event.environment).toBe('production');
    expect(event.tags).toMatchObject({ os: 'macos', webgl: 'unknown', app_version: '2.0.12' });
  });

  it('keeps the graphics tag current', async () => {
    webgl.markWebGLBroken('context lost');
    await report.sendCrashReport(new Error('after the 3D view broke'));
    expect(events()[0]?.tags).toMatchObject({ webgl: 'broken' });
    webgl.resetWebGLProbe();
  });

  it('removes the stream address and bearer values from everything that leaves', async () => {
    Sentry.addBreadcrumb({ category: 'fetch', data: { url: streamAddress, auth: 'Bearer abc.def' } });
    await report.sendCrashReport(
      new Error(`stream ${streamAddress} failed; sent Authorization: Bearer s3cr3t-value and bearer other-value`),
    );
    const text = JSON.stringify(events());
    expect(text).toContain('"category":"fetch"');
    expect(text).toContain('[redacted address]');
    for (const secret of [
      'token=',
      'eyJ.stream.secret',
      'cloud.test/api/conversations/stream',
      's3cr3t-value',
      'other-value',
      'abc.def',
    ]) {
      expect(text).not.toContain(secret);
    }
  });

  it('waits for the report at most 2,000 ms, then turns reporting off', async () => {
    const client = Sentry.getClient();
    if (!client) throw new Error('no client');
    let release = () => {};
    hold = new Promise((done) => (release = done));
    const flush = vi.spyOn(client, 'flush').mockImplementation(async () => false);
    await report.sendCrashReport(new Error('slow service'));
    expect(flush).toHaveBeenCalledWith(2000);
    expect(client.getOptions().enabled).toBe(false);
    release();
  });
});

describe('scrubReportText', () => {
  it.each([
    [`opening ${streamAddress} now`, 'opening [redacted address] now'],
    ['wss://x.test/s?a=1&access_token=abc', '[redacted address]'],
    ['Bearer abc', 'Bearer [redacted]'],
    ['https://x.test/page?q=1', 'https://x.test/page?q=1'],
  ])('%j becomes %j', (text, expected) => {
    expect(report.scrubReportText(text)).toBe(expected);
  });
});

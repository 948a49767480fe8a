// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MAX_BINARY_BYTES, OUTSIDE_ALLOWED_FOLDERS } from './read-file';
import { runLocalAction, type VerbDeps } from './verbs';

interface Sent {
  cmd: string;
  args: Record<string, unknown>;
}

type Answer = (args: Record<string, unknown>) => unknown;

/** A host that records every call and answers from `answers` (or null); a thrown value is its error. */
function fakeHost(answers: Record<string, Answer> = {}, onMac = true) {
  const sent: Sent[] = [];
  const deps: VerbDeps = {
    invoke: async <T>(cmd: string, args: Record<string, unknown> = {}) => {
      // The bridge's JSON text is what the host sees: NaN arrives as null.
      const wire = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
      sent.push({ cmd, args: wire });
      const answer = answers[cmd];
      return (answer ? answer(wire) : null) as T;
    },
    onMac: async () => onMac,
  };
  return { sent, deps };
}

async function sentFor(verb: string, args: Record<string, unknown>, actor: string | null = 'Juno', onMac = true) {
  const host = fakeHost({}, onMac);
  await runLocalAction(verb, args, actor, host.deps);
  return host.sent;
}

describe('machine verbs', () => {
  // prettier-ignore
  const rows: Array<[label: string, verb: string, args: Record<string, unknown>, cmd: string, sent: Record<string, unknown>]> = [
    ['list_apps sends nothing', 'list_apps', { extra: 1 }, 'local_list_apps', {}],
    ['describe_screen with the number 50', 'describe_screen', { app: 'Notes', max_elements: 50, monitor: 'Left' }, 'local_describe_screen', { app: 'Notes', maxElements: 50, monitor: 'Left' }],
    ['describe_screen with the text 50 and empty texts', 'describe_screen', { app: '', max_elements: '50' }, 'local_describe_screen', { app: null, maxElements: null, monitor: null }],
    ['capture_screen', 'capture_screen', { monitor: 'Right' }, 'local_capture_screen', { monitor: 'Right' }],
    ['find_on_screen without a query', 'find_on_screen', {}, 'local_find_on_screen', { query: '', app: null, monitor: null }],
    ['start_watch with a text interval', 'start_watch', { interval_ms: '500' }, 'local_watch_start', { intervalMs: null, monitor: null, actor: 'Juno' }],
    ['stop_watch', 'stop_watch', {}, 'local_watch_stop', {}],
    ['watch_status', 'watch_status', {}, 'local_watch_status', {}],
    ['watch_notes', 'watch_notes', {}, 'local_watch_notes', {}],
    ['accessibility_status', 'accessibility_status', {}, 'local_accessibility_status', {}],
    ['open_app without an app', 'open_app', {}, 'local_open_app', { app: '', actor: 'Juno' }],
    ['open_path', 'open_path', { path: '/tmp/a' }, 'local_open_path', { path: '/tmp/a', actor: 'Juno' }],
    ['click_element', 'click_element', { app: 'Mail', locator: 'Send' }, 'local_click_element', { app: 'Mail', locator: 'Send', actor: 'Juno' }],
    ['type_text keeps a number as its text', 'type_text', { app: 'Notes', text: 42 }, 'local_type_text', { app: 'Notes', text: '42', actor: 'Juno' }],
    ['press_keys', 'press_keys', { app: 'Notes', chord: 'cmd+s' }, 'local_press_keys', { app: 'Notes', chord: 'cmd+s', actor: 'Juno' }],
    ['write_file', 'write_file', { path: '/tmp/n.txt', content: 'hi' }, 'local_write_file', { path: '/tmp/n.txt', content: 'hi', actor: 'Juno' }],
    ['click_at converts text coordinates to numbers', 'click_at', { monitor: 'Right', nx: '0.5', ny: 0.25, double: true }, 'local_click_at', { monitor: 'Right', nx: 0.5, ny: 0.25, double: true, actor: 'Juno' }],
    ['click_at without nx and with double as text', 'click_at', { ny: 0.25, double: 'true' }, 'local_click_at', { monitor: null, nx: null, ny: 0.25, double: false, actor: 'Juno' }],
    ['scroll_at with nothing but dy', 'scroll_at', { dy: 3 }, 'local_scroll_at', { monitor: null, nx: null, ny: null, dy: 3, dx: null, actor: 'Juno' }],
    ['scroll_at without dy sends 0', 'scroll_at', { nx: 0.1, ny: 0.2, dx: -2 }, 'local_scroll_at', { monitor: null, nx: 0.1, ny: 0.2, dy: 0, dx: -2, actor: 'Juno' }],
    ['connect_app names the companion that asked', 'connect_app', { app: 'Safari', action: 'connect' }, 'local_connect_app', { app: 'Safari', action: 'connect', actor: 'Juno' }],
    ['browser_default', 'browser_default', {}, 'browser_default', {}],
    ['youtube_captions', 'youtube_captions', { video_id: 'abc' }, 'local_youtube_captions', { videoId: 'abc' }],
  ];

  it.each(rows)('%s', async (label, verb, args, cmd, sent) => {
    expect(await sentFor(verb, args), label).toEqual([{ cmd, args: sent }]);
  });

  it('sends a null actor when the claim named no companion', async () => {
    expect(await sentFor('open_app', { app: 'Mail' }, null)).toEqual([
      { cmd: 'local_open_app', args: { app: 'Mail', actor: null } },
    ]);
  });

  it("answers with the command's answer unchanged", async () => {
    const host = fakeHost({ local_list_apps: () => [{ name: 'Notes', frontmost: true }] });
    expect(await runLocalAction('list_apps', {}, null, host.deps)).toEqual([{ name: 'Notes', frontmost: true }]);
  });

  it.each([
    ['an empty path', { path: '' }],
    ['no path', {}],
  ])('refuses open_path with %s and calls nothing', async (_label, args) => {
    const host = fakeHost();
    await expect(runLocalAction('open_path', args, 'Juno', host.deps)).rejects.toThrow(/^No path provided\.$/);
    expect(host.sent).toEqual([]);
  });

  it.each(['paint', 'toString', '__proto__', ''])(
    'refuses the unknown verb %j with the unsupported-verb sentence',
    async (verb) => {
      const host = fakeHost();
      await expect(runLocalAction(verb, {}, null, host.deps)).rejects.toThrow(
        `This version of Olvy OS does not support "${verb}".`,
      );
      expect(host.sent).toEqual([]);
    },
  );
});

describe('browser verbs', () => {
  // prettier-ignore
  it.each([
    ['a c- handle goes to Chromium', 'browser_click', { handle: 'c-12', ref: 'e5', native: true }, true, 'chromium_click', { handle: 'c-12', elementRef: 'e5', selector: null, text: null, native: true, actor: 'Juno' }],
    ['another handle goes to the scripted browser on a Mac', 'browser_click', { handle: 'tab-3', native: 'yes' }, true, 'browser_click', { handle: 'tab-3', elementRef: null, selector: null, text: null, native: false, actor: 'Juno' }],
    ['another handle goes to Chromium elsewhere', 'browser_read_page', { handle: 'tab-3' }, false, 'chromium_read_page', { handle: 'tab-3' }],
    ['fill sends the fields as JSON text', 'browser_fill', { handle: 'c-1', fields: [{ ref: 'a', value: 'b' }] }, true, 'chromium_fill', { handle: 'c-1', fields: '[{"ref":"a","value":"b"}]', actor: 'Juno' }],
    ['fill without fields sends an empty list', 'browser_fill', { handle: 'c-1' }, true, 'chromium_fill', { handle: 'c-1', fields: '[]', actor: 'Juno' }],
    ['press_keys keeps only a list', 'browser_press_keys', { handle: 'c-1', keys: 'Enter' }, true, 'chromium_press_keys', { handle: 'c-1', keys: [] }],
    ['handle_dialog defaults', 'browser_handle_dialog', { handle: 'c-1' }, true, 'chromium_handle_dialog', { handle: 'c-1', action: 'dismiss', promptText: null }],
    ['set_viewport defaults', 'browser_set_viewport', { handle: 'c-1' }, true, 'chromium_set_viewport', { handle: 'c-1', width: 1280, height: 800 }],
    ['scroll without dy', 'browser_scroll', { handle: 'tab-1' }, true, 'browser_scroll', { handle: 'tab-1', dy: 0 }],
    ['show_tab', 'browser_show_tab', { handle: 'tab-1', owner: 'juno' }, true, 'browser_show_tab', { handle: 'tab-1', owner: 'juno' }],
    ['current_page on a Mac', 'browser_current_page', {}, true, 'browser_current_page', {}],
    ['current_page elsewhere', 'browser_current_page', {}, false, 'chromium_current_page', {}],
    ['open_page with engine chromium', 'browser_open_page', { url: 'https://a.test', engine: 'chromium' }, true, 'chromium_open_page', { url: 'https://a.test', background: false, owner: null }],
    ['open_page with another engine on a Mac', 'browser_open_page', { url: 'u', engine: 'safari', background: true, owner: 'o' }, true, 'browser_open_page', { url: 'u', background: true, owner: 'o' }],
  ])('%s', async (label, verb, args, onMac, cmd, sent) => {
    expect(await sentFor(verb, args, 'Juno', onMac), label).toEqual([{ cmd, args: sent }]);
  });

  // prettier-ignore
  it.each([
    ['safari', { engine: 'safari', name: 'Safari', paired: false }, null, 'browser_open_page'],
    ['a paired Chromium', { engine: 'chromium', name: 'Arc', paired: true }, null, 'chromium_open_page'],
    ['an unpaired Chromium', { engine: 'chromium', name: 'Arc', paired: false }, null, 'not_connected:Arc'],
    ['an unidentified default with the extension connected', { engine: 'unsupported', name: 'Default browser' }, { connected: true }, 'chromium_open_page'],
    ['an unidentified default without it', { engine: 'unsupported', name: 'Default browser' }, { connected: false }, 'unsupported_browser:Default browser'],
    ['a browser that cannot be driven', { engine: 'unsupported', name: 'Firefox' }, { connected: true }, 'unsupported_browser:Firefox'],
  ])('open_page without an engine follows the default browser: %s', async (_label, browser, status, outcome) => {
    const host = fakeHost({ browser_default: () => browser, chromium_status: () => status });
    const run = runLocalAction('browser_open_page', { url: 'u' }, null, host.deps);
    if (outcome.includes(':')) {
      await expect(run).rejects.toThrow(new RegExp(`^${outcome}$`));
    } else {
      await run;
      expect(host.sent.at(-1)?.cmd).toBe(outcome);
    }
  });

  it('lists the scripted tabs first, then the Chromium tabs, skipping a failed list', async () => {
    const tabs = (names: string[]) => () => names.map((handle) => ({ handle, url: 'about:blank' }));
    const both = fakeHost({ browser_list_tabs: tabs(['tab-1']), chromium_list_tabs: tabs(['c-1', 'c-2']) });
    expect(await runLocalAction('browser_list_tabs', { owner: 'juno' }, null, both.deps)).toEqual([
      { handle: 'tab-1', url: 'about:blank' },
      { handle: 'c-1', url: 'about:blank' },
      { handle: 'c-2', url: 'about:blank' },
    ]);
    expect(both.sent.map((s) => s.args)).toEqual([{ owner: 'juno' }, { owner: 'juno' }]);
    const one = fakeHost({
      browser_list_tabs: () => {
        throw 'browser_list_tabs is not available yet.';
      },
      chromium_list_tabs: tabs(['c-9']),
    });
    expect(await runLocalAction('browser_list_tabs', {}, null, one.deps)).toEqual([
      { handle: 'c-9', url: 'about:blank' },
    ]);
  });
});

describe('browser_run_steps', () => {
  it('runs at most 10 steps and gives later steps the handle of a page it opened', async () => {
    const host = fakeHost({
      chromium_open_page: () => ({ handle: 'c-new', result: 'Opened.' }),
      chromium_read_page: () => 'text',
    });
    const steps = [
      { verb: 'browser_open_page', args: { url: 'u', engine: 'chromium' } },
      ...Array.from({ length: 11 }, () => ({ verb: 'browser_read_page' })),
    ];
    const answer = (await runLocalAction('browser_run_steps', { steps }, 'Juno', host.deps)) as {
      steps: unknown[];
      completed: boolean;
    };
    expect(answer.completed).toBe(true);
    expect(answer.steps).toHaveLength(10);
    expect(host.sent.slice(1).every((s) => s.cmd === 'chromium_read_page' && s.args.handle === 'c-new')).toBe(true);
  });

  it('stops at the first failure and records its text', async () => {
    const host = fakeHost({
      chromium_navigate: () => {
        throw 'That tab is gone.';
      },
    });
    const answer = await runLocalAction(
      'browser_run_steps',
      { handle: 'c-1', steps: [{ verb: 'browser_navigate', args: { url: 'u' } }, { verb: 'browser_read_page' }] },
      null,
      host.deps,
    );
    expect(answer).toEqual({
      steps: [{ verb: 'browser_navigate', ok: false, error: 'That tab is gone.' }],
      completed: false,
    });
    expect(host.sent.map((s) => s.cmd)).toEqual(['chromium_navigate']);
  });

  it('completes with no steps', async () => {
    expect(await runLocalAction('browser_run_steps', { steps: 'none' }, null, fakeHost().deps)).toEqual({
      steps: [],
      completed: true,
    });
  });
});

describe('read_file', () => {
  const bytesOf = (size: number) =>
    Array.from({ length: size }, (_, i) => String.fromCharCode((i * 37 + 11) % 256)).join('');

  function fileHost(files: Record<string, string>, accessible = true) {
    return fakeHost({
      is_path_accessible: () => accessible,
      local_read_file_base64: ({ path }) => btoa(files[String(path)] ?? ''),
      local_read_text_file: ({ path }) => files[String(path)] ?? '',
    });
  }

  it('encodes a binary file over 8 KiB once, so it decodes back to the same bytes', async () => {
    const bytes = bytesOf(8_192 * 2 + 5);
    const host = fileHost({ '/d/report.PDF': bytes });
    const answer = (await runLocalAction('read_file', { path: '/d/report.PDF' }, null, host.deps)) as {
      content: string;
      encoding: string;
    };
    expect(answer.encoding).toBe('base64');
    expect(answer.content.slice(0, -4)).not.toContain('=');
    expect(atob(answer.content)).toBe(bytes);
  });

  it('reads a file with another extension as text', async () => {
    const host = fileHost({ '/d/notes.MD': '# Notes' });
    expect(await runLocalAction('read_file', { path: '/d/notes.MD' }, null, host.deps)).toEqual({
      content: '# Notes',
      encoding: 'utf-8',
    });
    expect(host.sent.map((s) => s.cmd)).toEqual(['is_path_accessible', 'local_read_text_file']);
  });

  // Big files are made as base64 text directly ("xxx" is "eHh4"): encoding 20 MiB in the fake would only slow the test.
  it('answers the size instead of the bytes for a binary file over 20 MiB', { timeout: 30_000 }, async () => {
    const encoded: Record<string, string> = {
      '/d/big.png': 'eHh4'.repeat(7_000_000),
      '/d/edge.png': `${'eHh4'.repeat((MAX_BINARY_BYTES - 2) / 3)}eHg=`,
    };
    const host = fakeHost({
      is_path_accessible: () => true,
      local_read_file_base64: ({ path }) => encoded[String(path)],
    });
    expect(await runLocalAction('read_file', { path: '/d/big.png' }, null, host.deps)).toEqual({
      content: '[File too large: 20.0 MB exceeds 20 MB limit]',
      encoding: 'utf-8',
    });
    const edge = (await runLocalAction('read_file', { path: '/d/edge.png' }, null, host.deps)) as {
      content: string;
      encoding: string;
    };
    expect(edge.encoding).toBe('base64');
    expect(edge.content.length).toBe(encoded['/d/edge.png']!.length);
  });

  it('refuses a path outside the allowed folders at once and asks for the folder', async () => {
    const host = fileHost({}, false);
    await expect(runLocalAction('read_file', { path: '/secret/a.txt' }, null, host.deps)).rejects.toThrow(
      OUTSIDE_ALLOWED_FOLDERS,
    );
    expect(host.sent).toEqual([
      { cmd: 'is_path_accessible', args: { path: '/secret/a.txt' } },
      { cmd: 'local_ensure_folder', args: { path: '/secret/a.txt', action: 'read a file there' } },
    ]);
  });

  it('refuses an empty path', async () => {
    await expect(runLocalAction('read_file', {}, null, fileHost({}).deps)).rejects.toThrow(/^No path provided\.$/);
  });
});

// The tile of approved apps, the watching notes and the microphone row inside
// the desktop shell, on a fake host and the msw cloud.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ComponentType, ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';

let host: FakeBridge;
let queryClient: QueryClient;
let LocalMachineTile: ComponentType<{ companion: { id: string } | null }>;
let WatchNotesPanel: ComponentType;
let MicrophoneRow: ComponentType;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ queryClient } = await import('../../../lib/query-client'));
  ({ LocalMachineTile } = await import('./local-machine-tile'));
  ({ WatchNotesPanel } = await import('./watch-notes-panel'));
  ({ MicrophoneRow } = await import('./microphone-row'));
});
afterAll(() => host.remove());
beforeEach(() => {
  queryClient.clear();
  host.calls.length = 0;
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
});

/** The fake host answers on a zero-delay timer, which the fake clock runs a tick later. */
const HOST_ANSWER_MS = 5;
const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const withCache = (node: ReactNode) => render(<QueryClientProvider client={queryClient}>{node}</QueryClientProvider>);
const cmds = (cmd: string) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe('the Local Machine tile', () => {
  function serve(enabled: boolean, allowed: boolean) {
    cloud.use(
      http.get(at('/local-actions/access'), () => HttpResponse.json({ enabled })),
      http.get(at('/local-actions/companions'), () =>
        HttpResponse.json({ companions: [{ id: 'olvy', name: 'Olvy', allowed, explicit: false }] }),
      ),
    );
  }

  it('shows each approved app with its icon, or the generic glyph when the icon failed', async () => {
    serve(true, true);
    host.handle('local_list_app_grants', () => [
      { bundle_id: 'com.example.sketchbook', team_id: 'T', display_name: 'Sketchbook', granted_at: '1700000000' },
      { bundle_id: 'com.example.broken', team_id: 'T', display_name: 'Broken', granted_at: '1700000000' },
      { bundle_id: 'com.example.plain', team_id: 'T', display_name: 'Plain', granted_at: '1700000000' },
    ]);
    host.handle('local_app_icon', (args) => {
      if (args.app === 'com.example.sketchbook') return PNG;
      if (args.app === 'com.example.plain') return 'https://tracker.example/icon.png';
      throw new HostError('no icon');
    });
    withCache(<LocalMachineTile companion={{ id: 'olvy' }} />);
    const grid = await screen.findByRole('list', { name: 'Approved apps on this Mac' });
    const sketchbook = within(grid).getByRole('listitem', { name: 'Sketchbook, approved' });
    await vi.waitFor(() => expect(sketchbook.querySelector('img')).toHaveAttribute('src', PNG));
    // The grant time is Unix seconds: a day in November 2023, whatever the time zone.
    expect(sketchbook.getAttribute('title')).toMatch(/^Sketchbook · Approved 11\/1[45]\/2023$/);
    for (const name of ['Broken, approved', 'Plain, approved']) {
      const cell = within(grid).getByRole('listitem', { name });
      expect(cell.querySelector('img')).toBeNull();
      expect(cell.querySelector('[data-icon="generic"]')).not.toBeNull();
    }
    expect(cmds('local_app_icon')).toHaveLength(3);
  });

  it.each([
    [
      'machine access is off',
      false,
      true,
      [],
      'Machine access is off — ask Olvy to use an app and a card will ask you here.',
    ],
    [
      'the companion may not reach it',
      true,
      false,
      [],
      'Machine access is off — ask Olvy to use an app and a card will ask you here.',
    ],
    ['nothing is approved yet', true, true, [], 'No apps approved yet — the first request arrives in chat.'],
  ])('says so when %s', async (_label, enabled, allowed, grants, text) => {
    serve(enabled, allowed);
    host.handle('local_list_app_grants', () => grants);
    withCache(<LocalMachineTile companion={{ id: 'olvy' }} />);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByRole('list')).toBeNull();
  });
});

describe('the Local Machine tile after a failed read', () => {
  beforeEach(() => queryClient.setDefaultOptions({ queries: { retry: false } }));
  afterEach(() => queryClient.setDefaultOptions({ queries: {} }));

  it.each([
    ['the access read', 'access'],
    ['the companions read', 'companions'],
    ['the grants read', 'grants'],
  ])('says %s failed, never that access is off or nothing is approved, and tries again', async (_label, failing) => {
    let fail = true;
    cloud.use(
      http.get(at('/local-actions/access'), () =>
        fail && failing === 'access' ? new HttpResponse(null, { status: 500 }) : HttpResponse.json({ enabled: true }),
      ),
      http.get(at('/local-actions/companions'), () =>
        fail && failing === 'companions'
          ? new HttpResponse(null, { status: 500 })
          : HttpResponse.json({ companions: [{ id: 'olvy', name: 'Olvy', allowed: true, explicit: false }] }),
      ),
    );
    host.handle('local_list_app_grants', () => {
      if (fail && failing === 'grants') throw new HostError('the grant file is unreadable');
      return [];
    });
    withCache(<LocalMachineTile companion={{ id: 'olvy' }} />);
    expect(await screen.findByText("Couldn't read this computer's apps.")).toBeInTheDocument();
    expect(screen.queryByText(/Machine access is off|No apps approved yet/)).toBeNull();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('No apps approved yet — the first request arrives in chat.')).toBeInTheDocument();
  });
});

describe('the watching notes', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const flush = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));
  const onePm = new Date(2026, 2, 1, 13, 5).getTime();

  it('stays hidden with no session, follows a watching companion and reads its notes every 4 s', async () => {
    let notes: unknown[] = [];
    host.handle('local_watch_notes', () => notes);
    render(<WatchNotesPanel />);
    await flush();
    expect(screen.queryByRole('region', { name: 'Screen watching' })).toBeNull();
    expect(cmds('local_watch_notes')).toHaveLength(1);

    await act(async () => host.emit('olvy-watching', { active: true, actor: 'Juno' }));
    await flush();
    const panel = screen.getByRole('region', { name: 'Screen watching' });
    expect(panel).toHaveTextContent('Juno is following along · on this Mac only');
    expect(panel).toHaveTextContent('Nothing noticed yet.');
    expect(cmds('local_watch_notes')).toHaveLength(2);

    notes = [{ at_ms: onePm, monitor: 1 }];
    await flush(3999);
    expect(cmds('local_watch_notes')).toHaveLength(2);
    await flush(1);
    expect(cmds('local_watch_notes')).toHaveLength(3);
    await flush(HOST_ANSWER_MS);
    expect(screen.getByRole('listitem')).toHaveTextContent('1:05 PM an app it could not name');

    // The session ends: its notes stay under "Last session", no longer read.
    await act(async () => host.emit('olvy-watching', { active: false }));
    await flush(8000);
    expect(cmds('local_watch_notes')).toHaveLength(3);
    expect(screen.getByRole('region', { name: 'Screen watching' })).toHaveTextContent(
      'Last session · on this Mac only',
    );
  });

  it('counts notes found at mount as a session being watched', async () => {
    host.handle('local_watch_notes', () => [{ at_ms: onePm, monitor: 1, app: 'Notes' }]);
    render(<WatchNotesPanel />);
    await flush();
    await flush();
    expect(screen.getByRole('region', { name: 'Screen watching' })).toHaveTextContent(
      'A companion is following along · on this Mac only',
    );
    expect(screen.getByRole('listitem')).toHaveTextContent('1:05 PM Notes');
  });
});

describe('the microphone row', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const flush = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

  it('asks, looks again 1.2 s later and opens the settings pane when it is still off', async () => {
    host.handle('local_microphone_status', () => false);
    host.handle('local_microphone_request', () => false);
    host.handle('local_open_microphone_settings', () => null);
    render(<MicrophoneRow />);
    expect(screen.getByText('Checking')).toBeInTheDocument();
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Enable' }));
    await flush();
    expect(cmds('local_microphone_request')).toHaveLength(1);
    await flush(1199);
    expect(cmds('local_open_microphone_settings')).toHaveLength(0);
    await flush(1 + HOST_ANSWER_MS);
    expect(cmds('local_open_microphone_settings')).toHaveLength(1);
  });

  it('reads the permission every 1.5 s and shows "On" once it is granted', async () => {
    let granted = false;
    host.handle('local_microphone_status', () => granted);
    render(<MicrophoneRow />);
    await flush();
    expect(screen.getByRole('button', { name: 'System Settings' })).toBeInTheDocument();
    granted = true;
    await flush(1500 + HOST_ANSWER_MS);
    expect(screen.getByText('On')).toBeInTheDocument();
    expect(screen.queryByRole('button')).toBeNull();
  });
});

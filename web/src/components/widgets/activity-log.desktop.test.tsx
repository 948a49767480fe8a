// The activity log inside the desktop app: the "following along" block of a watching companion.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ComponentType, ReactNode } from 'react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { ManualClock } from '../../test/fakes';
import type { WidgetPieces } from './widget-pieces';
import type { WidgetViewProps } from './registry';

let host: FakeBridge;
let ActivityLog: ComponentType<WidgetViewProps>;
let Provider: ComponentType<{ pieces: WidgetPieces; children: ReactNode }>;

beforeAll(() => {
  host = installFakeBridge();
});
// Fresh modules: whether the page runs in the desktop shell is fixed when they load.
beforeEach(async () => {
  vi.resetModules();
  ActivityLog = (await import('./registry')).getWidgetDefinition('activity_log')!.View;
  Provider = (await import('./widget-pieces')).WidgetPiecesProvider;
  host.calls.length = 0;
  cloud.use(http.get(at('/tasks'), () => HttpResponse.json([])));
});
afterAll(() => host.remove());

const notesAsked = () => host.calls.filter((call) => call.cmd === 'local_watch_notes').length;

describe('the activity log on the desktop', () => {
  it('follows a watching companion and asks for its notes at once and every 4 s', async () => {
    const notes: unknown[] = [];
    host.handle('local_watch_notes', () => notes);
    const clock = new ManualClock();
    const { container } = render(
      <QueryClientProvider client={new QueryClient()}>
        <Provider pieces={{ clock }}>
          <ActivityLog config={{}} size="standard" />
        </Provider>
      </QueryClientProvider>,
    );
    await waitFor(() => expect(notesAsked()).toBe(1));
    expect(container.querySelector('[data-following-along]')).toBeNull();

    notes.push(
      { at_ms: Date.parse('2026-12-17T09:05:00'), app: 'Mail' },
      { at_ms: Date.parse('2026-12-17T09:07:00'), app: '' },
    );
    act(() => host.emit('olvy-watching', { active: true, actor: 'Pax' }));
    expect(await screen.findByText('Pax is following along')).toBeInTheDocument();
    await waitFor(() => expect(notesAsked()).toBe(2));
    const rows = await screen.findAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual(['9:07 AMan app it could not name', '9:05 AMMail']);

    act(() => clock.advance(4000));
    await waitFor(() => expect(notesAsked()).toBe(3));

    act(() => host.emit('olvy-watching', { active: false }));
    expect(await screen.findByText('Last session')).toBeInTheDocument();
  });
});

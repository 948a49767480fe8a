import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { WidgetDefinition, WidgetViewProps } from '../../../components/widgets/registry';
import { queryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { CustomDashboardView } from './custom-dashboard-view';
import type { DashboardMiniInput } from './dashboard-pieces';

/** The route hands the chat's request line; this one records what it would send. */
const sent: Record<string, unknown>[] = [];
const MiniInput: DashboardMiniInput = ({ source, placeholder, metadata, onSent }) => {
  const [text, setText] = useState('');
  return (
    <input
      placeholder={placeholder}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key !== 'Enter') return;
        sent.push({ ...metadata, source, message: text });
        onSent?.();
      }}
    />
  );
};

// A widget that shows its config and changes it on request, so the tests do not depend on real widgets.
vi.mock('../../../components/widgets/registry', () => {
  function Probe({ config, onConfigChange }: WidgetViewProps) {
    return (
      <button type="button" onClick={() => onConfigChange?.({ ...config, n: Number(config.n ?? 0) + 1 })}>
        count {String(config.n ?? 0)}
      </button>
    );
  }
  const probe = { type: 'probe', label: 'Probe', description: 'A probe', View: Probe } as unknown as WidgetDefinition;
  return { getWidgetDefinition: (type: string) => (type === 'probe' ? probe : undefined) };
});

const cardA = { id: 'a', type: 'probe', title: 'Alpha', x: 0, y: 0, w: 4, h: 3, config: { n: 1 } };
const cardB = { id: 'b', type: 'weather', title: 'Beta', x: 4, y: 0, w: 4, h: 3, config: {} };

interface Calls {
  readonly saves: { id: string; cards: Record<string, unknown>[] }[];
  readonly focus: Record<string, unknown>[];
  readonly deletes: string[];
}

/** The cloud of two dashboards (or of `ids`); `fail` names the calls that answer 500. */
function dashboardsCloud(fail: readonly string[] = [], ids: readonly string[] = ['d1', 'd2']) {
  const calls: Calls = { saves: [], focus: [], deletes: [] };
  const board = (id: string) => ({
    id,
    name: id === 'd1' ? 'Harbour' : 'Fleet',
    icon: 'rocket',
    cards: [cardA, cardB],
  });
  cloud.use(
    http.get(at('/dashboards/:id'), ({ params }) =>
      fail.includes('get') ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json(board(String(params.id))),
    ),
    http.get(at('/dashboards'), () => HttpResponse.json(ids.map(board))),
    http.patch(at('/dashboards/:id/cards'), async ({ params, request }) => {
      const body = (await request.json()) as { cards: Record<string, unknown>[] };
      calls.saves.push({ id: String(params.id), cards: body.cards });
      if (fail.includes('save')) return HttpResponse.json({}, { status: 500 });
      return HttpResponse.json({ ...board(String(params.id)), cards: body.cards });
    }),
    http.delete(at('/dashboards/:id'), ({ params }) => {
      calls.deletes.push(String(params.id));
      return fail.includes('delete') ? HttpResponse.json({}, { status: 500 }) : new HttpResponse(null, { status: 204 });
    }),
    http.post(at('/active-context/update'), async ({ request }) => {
      calls.focus.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json({});
    }),
  );
  return calls;
}

function show(options: { dashboardId?: string; clock?: ManualClock } = {}) {
  const clock = options.clock ?? new ManualClock();
  const view = render(
    <QueryClientProvider client={queryClient}>
      <CustomDashboardView dashboardId={options.dashboardId} MiniInput={MiniInput} clock={clock} />
    </QueryClientProvider>,
  );
  const rerender = () =>
    view.rerender(
      <QueryClientProvider client={queryClient}>
        <CustomDashboardView dashboardId={options.dashboardId} MiniInput={MiniInput} clock={clock} />
      </QueryClientProvider>,
    );
  return { clock, rerender };
}

const card = (title: string) => screen.getByRole('article', { name: title });

/** Drags the south handle of a card down by `rows` rows, one mouse move per row. */
function resizeSouth(title: string, rows: number) {
  const handle = card(title).querySelector('[data-handle="s"]') as HTMLElement;
  fireEvent.mouseDown(handle, { clientX: 0, clientY: 0 });
  for (let row = 1; row <= rows; row++) fireEvent.mouseMove(window, { clientX: 0, clientY: row * 52 });
  fireEvent.mouseUp(window);
}

const notices = () => useNotificationStore.getState().notifications.map((n) => n.summary);

beforeEach(() => {
  sent.length = 0;
  localStorage.setItem('olvy_active_dashboard', 'd1');
});

describe('loading and focus', () => {
  it('shows the empty state without a stored dashboard, and "Set Up Dashboard" opens the set-up dialog', async () => {
    localStorage.removeItem('olvy_active_dashboard');
    show();
    expect(screen.getByText('Empty dashboard')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Set Up Dashboard' }));
    const dialog = screen.getByRole('dialog', { name: 'Set Up Dashboard' });
    const input = within(dialog).getByPlaceholderText('Tell Olvy what you want to see...');
    fireEvent.change(input, { target: { value: 'A weather card' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    // Sent without a dashboard's name and id, and the dialog closes.
    expect(sent).toEqual([{ source: 'add_widget', message: 'A weather card' }]);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('falls back to the entry of the list when the dashboard cannot be read', async () => {
    dashboardsCloud(['get']);
    show({ dashboardId: 'd2' });
    expect(await screen.findByRole('heading', { name: 'Fleet' })).toBeInTheDocument();
    expect(card('Alpha')).toBeInTheDocument();
  });

  it('tells the assistant what the user is doing, with each dialog', async () => {
    const calls = dashboardsCloud();
    show();
    await screen.findByRole('heading', { name: 'Harbour' });
    const path = (activity: string) => `Dashboard: "Harbour" — ${activity} (id=d1)`;
    await waitFor(() => expect(calls.focus.at(-1)?.focus_path).toBe(path('viewing')));
    expect(calls.focus[0]).toEqual({ focus_type: 'dashboard', focus_id: 'd1', focus_path: 'Harbour' });
    fireEvent.click(screen.getByRole('button', { name: 'Edit Dashboard' }));
    await waitFor(() => expect(calls.focus.at(-1)?.focus_path).toBe(path('setting up a widget')));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.click(screen.getByTitle('Dashboard settings'));
    await waitFor(() => expect(calls.focus.at(-1)?.focus_path).toBe(path('editing dashboard settings')));
    expect(calls.focus.every((body) => body.focus_type === 'dashboard' && body.focus_id === 'd1')).toBe(true);
  });
});

describe('saving', () => {
  it('saves five quick resize steps once, with the final size, 400 ms after the last', async () => {
    const calls = dashboardsCloud();
    const { clock } = show();
    await screen.findByRole('article', { name: 'Alpha' });
    resizeSouth('Alpha', 5);
    act(() => clock.advance(399));
    expect(calls.saves).toEqual([]);
    act(() => clock.advance(1));
    await waitFor(() => expect(calls.saves).toHaveLength(1));
    expect(calls.saves[0]).toEqual({ id: 'd1', cards: [{ ...cardA, h: 8 }, cardB] });
    act(() => clock.advance(1000));
    expect(calls.saves).toHaveLength(1);
  });

  it('sends a pending layout save to the dashboard its cards came from, after another is stored', async () => {
    const calls = dashboardsCloud();
    const { clock, rerender } = show();
    await screen.findByRole('heading', { name: 'Harbour' });
    resizeSouth('Alpha', 1);
    localStorage.setItem('olvy_active_dashboard', 'd2');
    rerender();
    await screen.findByRole('heading', { name: 'Fleet' });
    act(() => clock.advance(400));
    await waitFor(() => expect(calls.saves).toHaveLength(1));
    expect(calls.saves[0]).toEqual({ id: 'd1', cards: [{ ...cardA, h: 4 }, cardB] });
  });

  it('removes a card at once and saves the rest immediately', async () => {
    const calls = dashboardsCloud();
    show();
    await screen.findByRole('article', { name: 'Beta' });
    fireEvent.click(within(card('Beta')).getByTitle('Remove card'));
    expect(screen.queryByRole('article', { name: 'Beta' })).not.toBeInTheDocument();
    await waitFor(() => expect(calls.saves).toEqual([{ id: 'd1', cards: [cardA] }]));
  });

  it("replaces a widget's config at once and saves it", async () => {
    const calls = dashboardsCloud();
    show();
    fireEvent.click(await screen.findByRole('button', { name: 'count 1' }));
    expect(screen.getByRole('button', { name: 'count 2' })).toBeInTheDocument();
    await waitFor(() => expect(calls.saves).toEqual([{ id: 'd1', cards: [{ ...cardA, config: { n: 2 } }, cardB] }]));
  });

  it('draws a card of an unknown type as a frame with its title', async () => {
    dashboardsCloud();
    show();
    expect(await screen.findByRole('article', { name: 'Beta' })).toHaveTextContent('Unknown widget type');
  });

  const failures: { change: string; act: (clock: ManualClock) => void; summary: string; stays: () => void }[] = [
    {
      change: 'a layout save',
      act: (clock) => {
        resizeSouth('Alpha', 2);
        act(() => clock.advance(400));
      },
      summary: "Couldn't save the dashboard layout. Nothing was changed — try again.",
      stays: () => expect(card('Alpha').dataset.cell).toBe('0,0,4,5'),
    },
    {
      change: 'a removal',
      act: () => fireEvent.click(within(card('Beta')).getByTitle('Remove card')),
      summary: "Couldn't remove the card. Nothing was changed — try again.",
      stays: () => expect(screen.queryByRole('article', { name: 'Beta' })).not.toBeInTheDocument(),
    },
    {
      change: 'a config change',
      act: () => fireEvent.click(screen.getByRole('button', { name: 'count 1' })),
      summary: "Couldn't save the widget settings. Nothing was changed — try again.",
      stays: () => expect(screen.getByRole('button', { name: 'count 2' })).toBeInTheDocument(),
    },
  ];
  it.each(failures)('a failed save of $change is told once and the screen keeps the change', async (row) => {
    const calls = dashboardsCloud(['save']);
    const { clock } = show();
    await screen.findByRole('article', { name: 'Beta' });
    row.act(clock);
    await waitFor(() => expect(notices()).toEqual([row.summary]));
    expect(calls.saves).toHaveLength(1);
    row.stays();
  });

  it('saves the kept layout again with the next change after a failure', async () => {
    const calls = dashboardsCloud(['save']);
    const { clock } = show();
    await screen.findByRole('article', { name: 'Alpha' });
    resizeSouth('Alpha', 1);
    act(() => clock.advance(400));
    await waitFor(() => expect(calls.saves).toHaveLength(1));
    resizeSouth('Alpha', 1);
    act(() => clock.advance(400));
    await waitFor(() => expect(calls.saves).toHaveLength(2));
    expect(calls.saves[1]?.cards[0]).toMatchObject({ id: 'a', h: 5 });
  });
});

describe('dialogs', () => {
  it('puts a pressed prompt into the request line, without its quotes, and focuses it', async () => {
    dashboardsCloud();
    show();
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Dashboard' }));
    const dialog = screen.getByRole('dialog', { name: 'Set Up Dashboard' });
    const prompts = within(dialog).getAllByRole('listitem').slice(0, 6);
    expect(prompts[2]).toHaveTextContent('"Create a sales pipeline kanban board"');
    fireEvent.click(within(prompts[2] as HTMLElement).getByRole('button'));
    const input = within(dialog).getByPlaceholderText('Tell Olvy what you want to see...');
    expect(input).toHaveValue('Create a sales pipeline kanban board');
    expect(input).toHaveFocus();
  });

  it('keeps both dialogs open when the delete fails', async () => {
    const calls = dashboardsCloud(['delete']);
    show();
    fireEvent.click(await screen.findByTitle('Dashboard settings'));
    fireEvent.click(screen.getByRole('button', { name: 'Delete Dashboard' }));
    const confirm = screen.getByRole('dialog', { name: 'Delete this dashboard?' });
    expect(confirm).toHaveTextContent('Harbour will be permanently deleted. This cannot be undone.');
    fireEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(calls.deletes).toEqual(['d1']));
    await waitFor(() => expect(within(confirm).getByRole('button', { name: 'Delete' })).toBeEnabled());
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: 'Delete this dashboard?' })).toBeInTheDocument();
  });

  it('deletes, refreshes the navigation and closes both dialogs', async () => {
    const calls = dashboardsCloud();
    const refresh = vi.fn();
    window.__refreshDashboards = refresh;
    try {
      show();
      fireEvent.click(await screen.findByTitle('Dashboard settings'));
      fireEvent.click(screen.getByRole('button', { name: 'Delete Dashboard' }));
      fireEvent.click(
        within(screen.getByRole('dialog', { name: 'Delete this dashboard?' })).getByRole('button', { name: 'Delete' }),
      );
      await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
      expect(calls.deletes).toEqual(['d1']);
      expect(refresh).toHaveBeenCalled();
    } finally {
      delete window.__refreshDashboards;
    }
  });

  /** Deletes the shown dashboard through its settings and waits for the dialogs to close. */
  async function deleteShown() {
    fireEvent.click(await screen.findByTitle('Dashboard settings'));
    fireEvent.click(screen.getByRole('button', { name: 'Delete Dashboard' }));
    fireEvent.click(
      within(screen.getByRole('dialog', { name: 'Delete this dashboard?' })).getByRole('button', { name: 'Delete' }),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  }

  it('shows the next stored dashboard once the shown one is deleted', async () => {
    dashboardsCloud();
    show();
    await deleteShown();
    expect(await screen.findByText('Fleet')).toBeInTheDocument();
    expect(screen.queryByText('Harbour')).not.toBeInTheDocument();
    expect(localStorage.getItem('olvy_active_dashboard')).toBe('d2');
  });

  it('asks the shell for the dashboard after the deleted one, else the one before it', async () => {
    dashboardsCloud([], ['d0', 'd1']);
    const asked: unknown[] = [];
    const onNavigate = (event: Event) => asked.push((event as CustomEvent<unknown>).detail);
    window.addEventListener('olvy-navigate', onNavigate);
    try {
      show({ dashboardId: 'd1' });
      await deleteShown();
      await waitFor(() => expect(asked).toEqual([{ nav: 'dash:d0' }]));
      expect(screen.queryByText('Harbour')).not.toBeInTheDocument();
    } finally {
      window.removeEventListener('olvy-navigate', onNavigate);
    }
  });

  it('shows the empty state once the last dashboard is deleted', async () => {
    const calls = dashboardsCloud([], ['d1']);
    show({ dashboardId: 'd1' });
    await deleteShown();
    expect(await screen.findByText('Empty dashboard')).toBeInTheDocument();
    expect(screen.queryByText('Harbour')).not.toBeInTheDocument();
    expect(calls.deletes).toEqual(['d1']);
    expect(localStorage.getItem('olvy_active_dashboard')).toBeNull();
  });
});

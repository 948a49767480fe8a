import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Helper } from '../../../lib/cloud/helpers';
import { createQueryClient } from '../../../lib/query-client';
import { useChatStore } from '../../../stores/chat-store';
import { SELECTED_NODE_KEY } from '../../../stores/config-selection-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { LAYOUT_KEY } from '../hooks/layout';
import { TopologyView } from './topology-view';

const lead: Helper = {
  id: 'olvy',
  name: 'Olvy',
  agent_type: 'orchestrator',
  is_orchestrator: true,
  is_pinned: true,
  color: '#FF6D00',
};
const juno: Helper = { id: 'c-juno', name: 'Juno', agent_type: 'companion', color: '#4FC3F7', voice_id: 'Nadia' };
const pax: Helper = { id: 'c-pax', name: 'Pax', agent_type: 'companion', color: '#81C784' };
const scout: Helper = { id: 'b-scout', name: 'Scout', agent_type: 'bot', parent_companion_id: 'c-juno' };
const team = [lead, juno, pax, scout];

const botsOf = (parent: string, n: number): Helper[] =>
  Array.from({ length: n }, (_, i) => ({
    id: `b-${i}`,
    name: `Bot ${i}`,
    agent_type: 'bot',
    parent_companion_id: parent,
  }));

interface Sent {
  readonly method: string;
  readonly path: string;
  readonly body: unknown;
}

/** Answers the team (and the archived list) and records every change the board sends. */
function serveTeam(helpers: () => readonly Helper[], archived: () => readonly Helper[] = () => []): Sent[] {
  const sent: Sent[] = [];
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.text();
    sent.push({
      method: request.method,
      path: url.pathname.replace(/^.*\/api/, ''),
      body: text ? JSON.parse(text) : null,
    });
  };
  cloud.use(
    http.get(at('/helpers'), ({ request }) =>
      HttpResponse.json(new URL(request.url).searchParams.get('archived') === 'true' ? archived() : helpers()),
    ),
    http.post(at('/helpers'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({ id: 'c-new', name: 'made' }, { status: 201 });
    }),
    http.all(at('/helpers/:id/*'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({ ok: true });
    }),
    http.delete(at('/helpers/:id'), async ({ request }) => {
      await record(request);
      return new HttpResponse(null, { status: 204 });
    }),
    http.post(at('/active-context/update'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({ ok: true });
    }),
  );
  return sent;
}

function renderBoard(options: { clock?: ManualClock; storage?: ReturnType<typeof memoryStorage> } = {}) {
  const clock = options.clock ?? new ManualClock();
  const storage = options.storage ?? memoryStorage();
  const client = createQueryClient();
  const view = render(
    <QueryClientProvider client={client}>
      <TopologyView clock={clock} storage={storage} random={() => 0} />
    </QueryClientProvider>,
  );
  return { clock, storage, client, view };
}

const card = (name: string) => screen.getByRole('group', { name });

/** A press at one point and a release at another, moving in between, as the pointer does. */
function pressAndRelease(element: Element, from: [number, number], to: [number, number]) {
  fireEvent.mouseDown(element, { button: 0, clientX: from[0], clientY: from[1] });
  fireEvent.mouseMove(window, { clientX: (from[0] + to[0]) / 2, clientY: (from[1] + to[1]) / 2 });
  fireEvent.mouseMove(window, { clientX: to[0], clientY: to[1] });
  fireEvent.mouseUp(window, { clientX: to[0], clientY: to[1] });
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('the board', () => {
  it('draws the team as cards with footers and links, and the selection state', async () => {
    serveTeam(() => team);
    const { view } = renderBoard();
    await screen.findByRole('group', { name: 'Scout' });
    expect(within(card('Olvy')).getByText('2 companions')).toBeInTheDocument();
    expect(within(card('Juno')).getByText('1 bot')).toBeInTheDocument();
    expect(within(card('Pax')).getByText('0 bots')).toBeInTheDocument();
    const links = [...view.container.querySelectorAll('[data-link]')].map((g) => g.getAttribute('data-link'));
    expect(links.sort()).toEqual(['c-juno:b-scout', 'olvy:c-juno', 'olvy:c-pax']);
    // The root and pinned members cannot be archived; the others can.
    expect(within(card('Olvy')).queryByRole('button', { name: /Archive/ })).toBeNull();
    expect(within(card('Scout')).getByRole('button', { name: 'Archive Scout' })).toBeInTheDocument();
    // Companions stand 280 apart at 130, the bot under its companion at 260 (card tops are 20 above).
    expect(card('Juno').style).toMatchObject({ left: `${-140 - 130}px`, top: '110px' });
    expect(card('Scout').style).toMatchObject({ left: `${-140 - 110}px`, top: '240px' });
  });

  it('shows an active member delegating with its newest step, and brightens an active link', async () => {
    serveTeam(() => team);
    const { view } = renderBoard();
    await screen.findByRole('group', { name: 'Scout' });
    act(() => {
      const chat = useChatStore.getState();
      chat.setAgentActive('juno');
      chat.addStatusAck({ id: 'a1', agentSlug: 'juno', text: 'Reading the brief', phase: 'executing', timestamp: 1 });
      chat.addStatusAck({
        id: 'a2',
        agentSlug: 'juno',
        text: 'Dispatching to Scout',
        phase: 'executing',
        timestamp: 2,
      });
      chat.addDispatchPair('c-juno', 'b-scout');
    });
    const badge = within(card('Juno')).getByText('Delegating');
    expect(badge).toHaveStyle({ color: '#4FC3F7' });
    expect(within(card('Juno')).getByText('Dispatching to Scout')).toBeInTheDocument();
    expect(within(card('Pax')).getByText('Idle')).toBeInTheDocument();
    const active = view.container.querySelector('[data-link="c-juno:b-scout"]');
    expect(active?.getAttribute('data-active')).toBe('true');
    expect(active?.querySelector('path[stroke-dasharray="8 4"]')).not.toBeNull();
    expect(view.container.querySelector('[data-link="olvy:c-pax"] path')?.getAttribute('stroke-dasharray')).toBe('6 4');
  });

  it.each<[string, number, boolean]>([
    ['a 2-unit move selects and stores the selection', 2, false],
    ['a 4-unit move drags and stores the position', 4, true],
  ])('%s', async (_case, distance, drags) => {
    serveTeam(() => team);
    const { storage } = renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    pressAndRelease(card('Pax'), [300, 300], [300 + distance, 300]);
    if (drags) {
      expect(JSON.parse(storage.get(LAYOUT_KEY) ?? '{}')).toEqual({ 'c-pax': { x: 140 + 4, y: 130 } });
      expect(sessionStorage.getItem(SELECTED_NODE_KEY)).toBeNull();
    } else {
      expect(storage.get(LAYOUT_KEY)).toBeNull();
      expect(sessionStorage.getItem(SELECTED_NODE_KEY)).toBe('c-pax');
      expect(card('Pax').dataset.selected).toBe('true');
    }
  });

  it('reports the place for the selection and clears both on a click on the background', async () => {
    const sent = serveTeam(() => team);
    renderBoard();
    await screen.findByRole('group', { name: 'Scout' });
    pressAndRelease(card('Scout'), [10, 10], [10, 10]);
    await userEvent.click(screen.getByRole('button', { name: 'Archived' }));
    expect(await screen.findByRole('region', { name: 'Archived' })).toBeInTheDocument();
    const board = screen.getByRole('application', { name: 'Companion topology' });
    pressAndRelease(board, [500, 500], [503, 502]);
    expect(screen.queryByRole('region', { name: 'Archived' })).toBeNull();
    await waitFor(() =>
      expect(sent.filter((s) => s.path === '/active-context/update').map((s) => s.body)).toEqual([
        { focus_type: 'conversation', focus_path: 'Configure — browsing companion topology' },
        { focus_type: 'conversation', focus_path: 'Configure — viewing bot "Scout" config (id=b-scout)' },
        { focus_type: 'conversation', focus_path: 'Configure — browsing companion topology' },
      ]),
    );
    expect(sessionStorage.getItem(SELECTED_NODE_KEY)).toBeNull();
  });

  it('pans with the pointer and keeps the offset; the grid moves along', async () => {
    serveTeam(() => team);
    const { view } = renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    const board = screen.getByRole('application', { name: 'Companion topology' });
    pressAndRelease(board, [100, 100], [160, 130]);
    const content = view.container.querySelector<HTMLElement>('[data-board-content]');
    expect(content?.style.transform).toBe('translate(60px, 90px) scale(1)');
    expect(board.style.backgroundPosition).toBe('60px 90px');
  });

  it('zooms with the wheel at once and shows the percentage once the burst ends', async () => {
    serveTeam(() => team);
    const { clock, view } = renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    const board = screen.getByRole('application', { name: 'Companion topology' });
    fireEvent.wheel(board, { deltaY: 40 });
    const content = view.container.querySelector<HTMLElement>('[data-board-content]');
    expect(content?.style.transform).toBe('translate(0px, 60px) scale(0.97)');
    expect(screen.getByLabelText('Zoom')).toHaveTextContent('100%');
    act(() => clock.advance(150));
    expect(screen.getByLabelText('Zoom')).toHaveTextContent('97%');
    await userEvent.click(screen.getByRole('button', { name: 'Zoom in' }));
    expect(screen.getByLabelText('Zoom')).toHaveTextContent('112%');
  });
});

describe('creating by dragging', () => {
  it('a companion gets the next free name, the farthest hue, a free voice; it is placed where dropped and selected', async () => {
    const clock = new ManualClock();
    clock.time = 12_000;
    const cached = [
      ...team,
      { id: 'c-12', name: 'Companion 12', agent_type: 'bot' },
      { id: 'x', name: 'companion 13' },
    ];
    const sent = serveTeam(() => cached);
    const { storage } = renderBoard({ clock });
    await screen.findByRole('group', { name: 'Companion 12' });
    const handle = screen.getByRole('button', { name: 'Drag to add a companion' });
    fireEvent.mouseDown(handle, { button: 0, clientX: 0, clientY: 104 });
    fireEvent.mouseMove(window, { clientX: 250, clientY: 300 });
    expect(screen.getByText('New companion')).toBeInTheDocument();
    fireEvent.mouseUp(window, { clientX: 300, clientY: 400 });
    await waitFor(() => expect(sessionStorage.getItem(SELECTED_NODE_KEY)).toBe('c-new'));
    expect(sent.find((s) => s.method === 'POST' && s.path === '/helpers')?.body).toEqual({
      name: 'Companion 14',
      role: 'custom',
      agent_type: 'companion',
      color: '#e23670',
      voice_id: 'Olivia',
    });
    // The drop point in board units: the pointer less the first offset (0, 60) at 100 %.
    expect(JSON.parse(storage.get(LAYOUT_KEY) ?? '{}')).toEqual({ 'c-new': { x: 300, y: 340 } });
    expect(screen.queryByText('New companion')).toBeNull();
  });

  it('a bot takes its companion colour and no voice', async () => {
    const sent = serveTeam(() => team);
    renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    pressAndRelease(screen.getByRole('button', { name: 'Drag to add a bot to Pax' }), [0, 0], [40, 400]);
    await waitFor(() => expect(sent.some((s) => s.path === '/helpers')).toBe(true));
    expect(sent.find((s) => s.path === '/helpers')?.body).toEqual({
      name: 'Bot 0',
      role: 'custom',
      agent_type: 'bot',
      parent_companion_id: 'c-pax',
      color: '#81C784',
    });
  });

  it('a companion with ten bots has no handle, and a drag begun before the tenth is refused with the warning', async () => {
    let helpers: Helper[] = [lead, juno, ...botsOf('c-juno', 9)];
    const sent = serveTeam(() => helpers);
    const { client } = renderBoard();
    await screen.findByRole('group', { name: 'Bot 8' });
    const handle = screen.getByRole('button', { name: 'Drag to add a bot to Juno' });
    fireEvent.mouseDown(handle, { button: 0, clientX: 0, clientY: 0 });
    fireEvent.mouseMove(window, { clientX: 50, clientY: 300 });
    helpers = [lead, juno, ...botsOf('c-juno', 10)];
    await act(() => client.invalidateQueries({ queryKey: ['helpers'] }));
    await screen.findByRole('group', { name: 'Bot 9' });
    expect(screen.queryByRole('button', { name: 'Drag to add a bot to Juno' })).toBeNull();
    fireEvent.mouseUp(window, { clientX: 50, clientY: 300 });
    expect(console.warn).toHaveBeenCalledWith('[drag-create] Bot limit reached for Juno');
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(sent.filter((s) => s.path === '/helpers')).toEqual([]);
  });

  it('a refused creation logs the failure and changes nothing', async () => {
    serveTeam(() => team);
    cloud.use(http.post(at('/helpers'), () => HttpResponse.json({ detail: 'No.' }, { status: 500 })));
    const { storage } = renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    pressAndRelease(screen.getByRole('button', { name: 'Drag to add a companion' }), [0, 0], [40, 400]);
    await waitFor(() => expect(console.error).toHaveBeenCalledWith('[drag-create] Failed:', expect.anything()));
    expect(storage.get(LAYOUT_KEY)).toBeNull();
    expect(sessionStorage.getItem(SELECTED_NODE_KEY)).toBeNull();
  });
});

describe('messages from the board', () => {
  it('a hovered card offers a message field that sends to that member and lingers 200 ms', async () => {
    serveTeam(() => team);
    const { clock } = renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    const heard: unknown[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('olvy-topology-chat', listener);
    try {
      fireEvent.mouseEnter(card('Pax'));
      const field = screen.getByPlaceholderText('Message Pax...');
      fireEvent.change(field, { target: { value: 'Tidy the inbox' } });
      fireEvent.keyDown(field, { key: 'Enter' });
      expect(heard).toEqual([{ agentSlug: 'pax', message: 'Tidy the inbox' }]);
      expect(field).toHaveValue('');
      fireEvent.mouseLeave(card('Pax'));
      act(() => clock.advance(199));
      expect(screen.getByPlaceholderText('Message Pax...')).toBeInTheDocument();
      act(() => clock.advance(1));
      expect(screen.queryByPlaceholderText('Message Pax...')).toBeNull();
      // Bots get no field.
      fireEvent.mouseEnter(card('Scout'));
      expect(screen.queryByPlaceholderText('Message Scout...')).toBeNull();
      // A field being typed in stays after the pointer leaves; Escape clears and closes it.
      fireEvent.mouseEnter(card('Juno'));
      const juno = screen.getByPlaceholderText('Message Juno...');
      fireEvent.focus(juno);
      fireEvent.change(juno, { target: { value: 'half a thought' } });
      fireEvent.mouseLeave(card('Juno'));
      act(() => clock.advance(500));
      expect(juno).toHaveValue('half a thought');
      fireEvent.keyDown(juno, { key: 'Escape' });
      expect(screen.queryByPlaceholderText('Message Juno...')).toBeNull();
      expect(heard).toHaveLength(1);
    } finally {
      window.removeEventListener('olvy-topology-chat', listener);
    }
  });

  it('while voice talks to the member the field is disabled and says so', async () => {
    serveTeam(() => team);
    renderBoard();
    await screen.findByRole('group', { name: 'Juno' });
    act(() => useVoiceStore.setState({ awake: true, voiceCompanionId: 'c-juno' }));
    fireEvent.mouseEnter(card('Juno'));
    expect(screen.getByPlaceholderText("You're talking to Juno through voice")).toBeDisabled();
  });

  it('the request field asks the lead with the configuration source', async () => {
    serveTeam(() => team);
    renderBoard();
    const heard: unknown[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('olvy-config-request', listener);
    try {
      const field = screen.getByPlaceholderText('Have Olvy create a new companion or bot...');
      await userEvent.type(field, 'Add a travel planner{Enter}');
      expect(heard).toEqual([{ source: 'Configuration', message: 'Add a travel planner', view: 'topology' }]);
      expect(field).toHaveValue('');
    } finally {
      window.removeEventListener('olvy-config-request', listener);
    }
  });
});

describe('archiving', () => {
  it.each<[string, string, string]>([
    ['a companion', 'Pax', 'Archive Companion'],
    ['a bot', 'Scout', 'Archive Bot'],
  ])('asks before archiving %s, then archives it and clears its selection', async (_case, name, heading) => {
    const sent = serveTeam(() => team);
    renderBoard();
    await screen.findByRole('group', { name: 'Scout' });
    pressAndRelease(card(name), [5, 5], [5, 5]);
    await userEvent.click(within(card(name)).getByRole('button', { name: `Archive ${name}` }));
    const dialog = screen.getByRole('dialog', { name: heading });
    expect(dialog).toHaveTextContent(
      `${name} will be removed from your configuration but can be restored from the Archived panel.`,
    );
    await userEvent.click(within(dialog).getByRole('button', { name: 'Archive' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const id = team.find((h) => h.name === name)?.id;
    expect(sent.filter((s) => s.method === 'DELETE').map((s) => s.path)).toEqual([`/helpers/${id}`]);
    expect(sessionStorage.getItem(SELECTED_NODE_KEY)).toBeNull();
  });

  it.each(['companion_created', 'companion_updated', 'companion_deleted', 'bot_spawned', 'bot_dissolved'])(
    'refetches the team on "%s"',
    async (type) => {
      let helpers = team;
      serveTeam(() => helpers);
      renderBoard();
      await screen.findByRole('group', { name: 'Pax' });
      helpers = [lead, juno, scout];
      act(() => void window.dispatchEvent(new CustomEvent('config-changed', { detail: { type } })));
      await waitFor(() => expect(screen.queryByRole('group', { name: 'Pax' })).toBeNull());
    },
  );

  it.each(['tools_changed', 'bot_created', undefined])('does not refetch the team on "%s"', async (type) => {
    let helpers = team;
    let asked = 0;
    cloud.use(
      http.get(at('/helpers'), () => {
        asked += 1;
        return HttpResponse.json(helpers);
      }),
    );
    renderBoard();
    await screen.findByRole('group', { name: 'Pax' });
    helpers = [lead, juno, scout];
    act(() => void window.dispatchEvent(new CustomEvent('config-changed', { detail: { type } })));
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(asked).toBe(1);
    expect(screen.getByRole('group', { name: 'Pax' })).toBeInTheDocument();
  });
});

describe('the layout kept across runs', () => {
  it('an override stored earlier places the card', async () => {
    serveTeam(() => team);
    renderBoard({ storage: memoryStorage({ [LAYOUT_KEY]: '{"c-pax":{"x":500,"y":40}}' }) });
    await screen.findByRole('group', { name: 'Pax' });
    expect(card('Pax').style).toMatchObject({ left: '370px', top: '20px' });
  });
});

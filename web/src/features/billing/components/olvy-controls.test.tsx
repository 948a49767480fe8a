import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import { NAVIGATE_EVENT, PENDING_SETTINGS_SECTION_KEY } from '../../../lib/page/navigate';
import { useConversationDrawerStore } from '../../../stores/conversation-drawer-store';
import { initialSwarmFields, useSwarmStore, type RosterEntry } from '../../../stores/swarm-store';
import { useWorldLeftDrawerStore } from '../../../stores/world-left-drawer-store';
import { OlvyControls } from './olvy-controls';

function serveMeter(answer: { balance_credits: unknown; granted_credits: number } | 'fail') {
  cloud.use(
    http.get(at('/billing/costs'), () =>
      answer === 'fail'
        ? HttpResponse.json({ detail: 'no' }, { status: 500 })
        : HttpResponse.json({ ...answer, reports: [] }),
    ),
  );
}

function mount(hidden = false) {
  return render(
    <QueryClientProvider client={createQueryClient()}>
      <OlvyControls hidden={hidden} />
    </QueryClientProvider>,
  );
}

const entry = (fields: Partial<RosterEntry>): RosterEntry => ({
  id: 'olvy',
  label: 'Olvy',
  orchestrator: true,
  position: [0, 0, 0],
  layer: 0,
  indexInLayer: 0,
  ...fields,
});

const toolbar = () => screen.queryByRole('toolbar', { name: 'Olvy controls' });

beforeEach(() => {
  useSwarmStore.setState({ ...initialSwarmFields(), orchestrators: [entry({})], focusIndex: 0 });
  useConversationDrawerStore.getState().setOpen(true);
  useWorldLeftDrawerStore.getState().openTab('schedule');
});
afterEach(() => {
  sessionStorage.clear();
  vi.restoreAllMocks();
});

describe('the credits pill', () => {
  it.each([
    [250, 1000, 'Credits — 250 remaining, balance low — buy credits', true],
    [251, 1000, 'Credits — 251 remaining', false],
    [5, 0, 'Credits — 5 remaining', false],
    [1234.6, 2000, 'Credits — 1,235 remaining', false],
  ])('balance %s of %s granted reads "%s"', async (balance, granted, label, low) => {
    serveMeter({ balance_credits: balance, granted_credits: granted });
    mount();
    expect(screen.getByRole('button', { name: 'Credits — loading' })).toBeInTheDocument();
    const pill = await screen.findByRole('button', { name: label });
    expect(pill.hasAttribute('data-low')).toBe(low);
  });

  it.each([['fail' as const], [{ balance_credits: 'lots', granted_credits: 1000 }]])(
    'shows "—" when the balance cannot be read (%o)',
    async (answer) => {
      serveMeter(answer);
      mount();
      const pill = await screen.findByRole('button', { name: 'Credits — balance unavailable' });
      expect(screen.getByTitle('Balance unavailable')).toHaveTextContent('—');
      expect(pill).toHaveTextContent('—');
    },
  );

  it('leaves "plans" for the settings and asks for them, also when session storage throws', async () => {
    serveMeter({ balance_credits: 880, granted_credits: 1000 });
    const asked: unknown[] = [];
    const listen = (event: Event) => asked.push((event as CustomEvent).detail);
    window.addEventListener(NAVIGATE_EVENT, listen);
    mount();
    const pill = await screen.findByRole('button', { name: 'Credits — 880 remaining' });
    await userEvent.click(pill);
    expect(sessionStorage.getItem(PENDING_SETTINGS_SECTION_KEY)).toBe('plans');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await userEvent.click(pill);
    window.removeEventListener(NAVIGATE_EVENT, listen);
    expect(asked).toEqual([{ nav: 'settings' }, { nav: 'settings' }]);
  });
});

describe('the toolbar', () => {
  beforeEach(() => serveMeter({ balance_credits: 880, granted_credits: 1000 }));

  it('shows for the main companion, with its anchor and caption, and follows the swarm store live', () => {
    mount();
    expect(toolbar()).toHaveAttribute('data-walkthrough-id', 'olvy-controls');
    expect(
      screen.getByText('Chat · Console · Configure — tap an item to open or close it · your credits on the right'),
    ).toBeInTheDocument();
    act(() => useSwarmStore.setState({ switcherHidden: true }));
    expect(toolbar()).toBeNull();
    act(() => useSwarmStore.setState({ switcherHidden: false, worldViewHidden: true }));
    expect(toolbar()).toBeNull();
    act(() => useSwarmStore.setState({ worldViewHidden: false }));
    expect(toolbar()).not.toBeNull();
  });

  it.each([
    ['a place with a kind', entry({ id: 'brain', kind: 'brain' })],
    ['a companion that is not an orchestrator', entry({ id: 'juno', orchestrator: false })],
  ])('hides for %s', (_name, focused) => {
    useSwarmStore.setState({ orchestrators: [entry({}), focused], focusIndex: 1 });
    mount();
    expect(toolbar()).toBeNull();
  });

  it('hides when the shell hides it', () => {
    mount(true);
    expect(toolbar()).toBeNull();
  });

  it('toggles the drawer, the console on its own tab, and the configure panel, each pressed while open', async () => {
    useWorldLeftDrawerStore.getState().openTab('horizon');
    mount();
    const chat = screen.getByRole('button', { name: 'Chat' });
    expect(chat).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(chat);
    expect(useConversationDrawerStore.getState().open).toBe(false);
    expect(chat).toHaveAttribute('aria-pressed', 'false');

    const consoleButton = screen.getByRole('button', { name: 'Console' });
    expect(consoleButton).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(consoleButton);
    expect(useWorldLeftDrawerStore.getState()).toMatchObject({ open: false, tab: 'horizon' });
    await userEvent.click(consoleButton);
    expect(useWorldLeftDrawerStore.getState()).toMatchObject({ open: true, tab: 'horizon' });
    expect(consoleButton).toHaveAttribute('aria-pressed', 'true');

    const configure = screen.getByRole('button', { name: 'Configure' });
    expect(configure).toHaveAttribute('aria-pressed', 'false');
    await userEvent.click(configure);
    expect(useSwarmStore.getState()).toMatchObject({ panelOpen: true, panelSection: 'olvy', panelSize: 'full' });
    expect(configure).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(configure);
    expect(useSwarmStore.getState().panelOpen).toBe(false);
  });

  it('is not pressed for a panel open on another section', () => {
    useSwarmStore.getState().openPanel('memory', 'full');
    mount();
    expect(screen.getByRole('button', { name: 'Configure' })).toHaveAttribute('aria-pressed', 'false');
  });
});

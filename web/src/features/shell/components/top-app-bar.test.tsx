import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, onTestFinished, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { createQueryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { BUSINESS_VIEWS, PERSONAL_VIEWS } from '../hooks/shell-rules';
import TopAppBar, { goHomeToOlvy } from './top-app-bar';

const helpers = [
  { id: 'olvy', name: 'Olvy', is_orchestrator: true },
  { id: 'm1', name: 'Mara' },
  { id: 'p1', name: 'Pax' },
];

function mount({ business = false, user = {}, activeNav = 'world' } = {}) {
  const fullUser = { id: 'u1', name: 'Ada Test', email: 'ada@x.test', ...user };
  cloud.use(http.get(at('/user/profile'), () => HttpResponse.json({ user: fullUser })));
  useAuthStore.setState({ user: fullUser, isAuthenticated: true, isLoading: false });
  useSwarmStore.getState().setOrchestratorsFromHelpers(helpers);
  const navigate = vi.fn();
  const loadPage = vi.fn();
  const clock = new ManualClock();
  clock.time = Date.parse('2026-03-01T12:00:00Z');
  render(
    <QueryClientProvider client={createQueryClient()}>
      <TopAppBar
        activeNav={activeNav}
        views={business ? BUSINESS_VIEWS : PERSONAL_VIEWS}
        showCompanions={!business}
        onNavigate={navigate}
        onOpenHelp={() => {}}
        clock={clock}
        loadPage={loadPage}
      />
    </QueryClientProvider>,
  );
  return { navigate, loadPage, clock };
}

const button = (name: string) => screen.getByRole('button', { name });
const dot = () => document.querySelector('[data-unseen-dot]');
const push = (id: string, timestamp = '2026-03-01T11:55:00Z') =>
  act(() =>
    useNotificationStore
      .getState()
      .push({ id, type: 'bot_complete', agentName: 'Juno', summary: 'Scout — complete', timestamp }),
  );
const options = () => within(screen.getByRole('listbox')).getAllByRole('option');
const highlighted = () => options().find((o) => o.getAttribute('aria-selected') === 'true')?.textContent;

describe('TopAppBar', () => {
  it('shows the unseen dot from a new notification until the panel is opened, and lists it with its age', async () => {
    mount();
    expect(dot()).toBeNull();
    push('n1');
    expect(dot()).not.toBeNull();
    await userEvent.click(button('Notifications'));
    expect(dot()).toBeNull();
    const panel = within(screen.getByRole('dialog', { name: 'Notifications' }));
    expect(panel.getByText('1 recent')).toBeInTheDocument();
    expect(panel.getByText('Juno')).toBeInTheDocument();
    expect(panel.getByText('Scout — complete')).toBeInTheDocument();
    expect(panel.getByText('5m')).toBeInTheDocument();
    // Choosing the open panel again closes it; a newer notification brings the dot back.
    await userEvent.click(button('Notifications'));
    expect(screen.queryByRole('dialog', { name: 'Notifications' })).toBeNull();
    push('n2');
    expect(dot()).not.toBeNull();
  });

  it('says so when there are no notifications, and Escape closes the panel', async () => {
    mount();
    await userEvent.click(button('Notifications'));
    expect(
      screen.getByText('Nothing here yet — Olvy surfaces activity, results, and requests as they happen.'),
    ).toBeInTheDocument();
    expect(screen.queryByText(/recent$/)).toBeNull();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Notifications' })).toBeNull();
  });

  it('lists companions before views, wraps the highlight and opens a companion in the world', async () => {
    const { navigate } = mount();
    await userEvent.click(button('Jump to a companion or view'));
    const field = screen.getByPlaceholderText('Jump to a companion or view...');
    expect(field).toHaveFocus();
    await userEvent.type(field, 'ma');
    const list = within(screen.getByRole('listbox'));
    expect(list.getAllByRole('presentation').map((h) => h.textContent)).toEqual(['Companions', 'Views']);
    expect(options().map((o) => o.querySelector('[data-row-label]')?.textContent)).toEqual([
      'Mara',
      'Automations',
      'Marketplace',
    ]);
    expect(highlighted()).toBe('Mara');
    await userEvent.keyboard('{ArrowUp}');
    expect(highlighted()).toBe('Marketplace');
    await userEvent.keyboard('{ArrowDown}');
    expect(highlighted()).toBe('Mara');

    useSwarmStore.setState({ cameraMode: 'graph' });
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('listbox')).toBeNull();
    const swarm = useSwarmStore.getState();
    expect([swarm.orchestrators[swarm.focusIndex]?.id, swarm.cameraMode]).toEqual(['m1', 'orbs']);
    expect(navigate).toHaveBeenCalledWith('world');
  });

  it('resets the highlight on typing and says when nothing matches', async () => {
    mount();
    await userEvent.click(button('Jump to a companion or view'));
    await userEvent.keyboard('{ArrowDown}{ArrowDown}');
    expect(highlighted()).toBe('Pax');
    await userEvent.keyboard('a');
    expect(highlighted()).toBe('Mara');
    await userEvent.keyboard('zzz');
    expect(screen.getByText('No matches — try a companion name or a destination.')).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Jump to' })).toBeNull();
  });

  it('offers views only to a business tenant, and tags the current one', async () => {
    const { navigate } = mount({ business: true, activeNav: 'calendar' });
    await userEvent.click(button('Jump to a companion or view'));
    expect(screen.getByPlaceholderText('Jump to a view...')).toBeInTheDocument();
    expect(screen.queryByText('Companions')).toBeNull();
    const calendar = options().find((o) => o.dataset.view === 'calendar')!;
    expect(calendar).toHaveTextContent('current');
    await userEvent.click(within(options().find((o) => o.dataset.view === 'contacts')!).getByRole('button'));
    expect(navigate).toHaveBeenCalledWith('contacts');
  });

  it('tags "Marketplace" as current while the marketplace is focused on the world', async () => {
    mount();
    act(() => useSwarmStore.getState().setFocusIndex(2));
    expect(useSwarmStore.getState().orchestrators[2]?.kind).toBe('marketplace');
    await userEvent.click(button('Jump to a companion or view'));
    const current = options().filter((o) => /current/.test(o.textContent ?? ''));
    expect(current.map((o) => o.dataset.view)).toEqual(['marketplace']);
    // A click on the backdrop closes the palette.
    await userEvent.pointer({
      keys: '[MouseLeft]',
      target: screen.getByRole('dialog', { name: 'Jump to' }).parentElement!,
    });
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it.each([
    ['  ada', 'A'],
    ['', '?'],
  ])('shows the initial of %j as %s', (name, initial) => {
    mount({ user: { name } });
    expect(button('Profile')).toHaveTextContent(initial);
  });

  it('shows the organisation brand with "Powered by", unless turned off', () => {
    mount({ user: { org_branding: { org_name: 'Acme Works', accent_color: '#00aaff' } } });
    const brand = document.querySelector('[data-brand]')!;
    expect(brand.textContent).toBe('Acme WorksPowered by OLVY_OSTM');
    expect(brand.firstElementChild).toHaveStyle({ color: '#00aaff' });
  });

  it('logs out through the store, then loads the sign-in page; every item closes the menu first', async () => {
    const order: string[] = [];
    const logout = vi.fn(async () => void order.push('logout'));
    const { loadPage, navigate } = mount();
    // The store outlives this file: its own sign-out goes back once the case is over.
    const { logout: ownLogout } = useAuthStore.getState();
    onTestFinished(() => useAuthStore.setState({ logout: ownLogout }));
    useAuthStore.setState({ logout });
    loadPage.mockImplementation(() => order.push('load'));
    await userEvent.click(button('Profile'));
    const menu = within(screen.getByRole('dialog', { name: 'Profile menu' }));
    expect(menu.getByText('Ada Test')).toBeInTheDocument();
    expect(menu.getByText('ada@x.test')).toBeInTheDocument();
    await userEvent.click(menu.getByRole('menuitem', { name: 'Settings' }));
    expect(navigate).toHaveBeenCalledWith('settings');
    expect(screen.queryByRole('dialog', { name: 'Profile menu' })).toBeNull();

    const started = vi.fn();
    window.addEventListener('olvy-open-getting-started', started);
    await userEvent.click(button('Profile'));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Getting started' }));
    expect(started).toHaveBeenCalledTimes(1);
    window.removeEventListener('olvy-open-getting-started', started);

    await userEvent.click(button('Profile'));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Log out' }));
    await vi.waitFor(() => expect(order).toEqual(['logout', 'load']));
    expect(loadPage).toHaveBeenCalledWith('/login');
  });

  it('closes the profile menu on a click below the bar', async () => {
    mount();
    await userEvent.click(button('Profile'));
    await userEvent.click(document.querySelector('[data-panel-dismiss]')!);
    expect(screen.queryByRole('dialog', { name: 'Profile menu' })).toBeNull();
  });
});

describe('goHomeToOlvy', () => {
  it('returns the camera to the orbs, focuses the lead, closes the settings shortcut and asks for the world', () => {
    useSwarmStore.getState().setOrchestratorsFromHelpers(helpers);
    useSwarmStore.setState({ cameraMode: 'graph', focusIndex: 3, panelOpen: true, panelSection: 'account' });
    const asked = vi.fn();
    window.addEventListener('olvy-navigate', asked);
    goHomeToOlvy();
    window.removeEventListener('olvy-navigate', asked);
    const swarm = useSwarmStore.getState();
    expect([swarm.cameraMode, swarm.orchestrators[swarm.focusIndex]?.id, swarm.panelOpen]).toEqual([
      'orbs',
      'olvy',
      false,
    ]);
    expect((asked.mock.calls[0]![0] as CustomEvent).detail).toEqual({ nav: 'world' });
  });
});

import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useContext } from 'react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { LayerShownContext } from '../../../lib/page/on-screen';
import {
  publishWorldCrossing,
  requestCrossing,
  resetWorldCrossing,
  stepCrossing,
  worldCrossing,
  type OccupantKey,
} from '../../../lib/world/occupant-crossing';
import { createQueryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { AppShell, SLOT_FADE_MS, type ShellPieces, type ShellViewProps } from './app-shell';

const DashView = ({ dashboardId }: ShellViewProps) => <p>showing dashboard {dashboardId}</p>;
const World = () => <p data-layer-shown={String(useContext(LayerShownContext))}>world sections</p>;
const worldShown = () => document.querySelector('[data-layer-shown]')?.getAttribute('data-layer-shown');
const Pill = ({ hidden }: { hidden: boolean }) => <p>{hidden ? 'pill hidden' : 'pill shown'}</p>;
const Controls = ({ hidden }: { hidden: boolean }) => <p>{hidden ? 'controls hidden' : 'controls shown'}</p>;
const pieces: ShellPieces = { WorldLayer: World, VoicePill: Pill, Controls, views: { dash: DashView } };

function mount(tenantType = 'personal', user: Record<string, unknown> = {}, given: ShellPieces = pieces) {
  const fullUser = { id: 'u1', name: 'Ada Test', email: 'ada@x.test', onboarding_complete: true, ...user };
  cloud.use(http.get(at('/user/profile'), () => HttpResponse.json({ user: fullUser })));
  useAuthStore.setState({
    jwt: makeJwt({ sub: 'u1', tenant_type: tenantType }),
    user: fullUser,
    isAuthenticated: true,
    isLoading: false,
  });
  const places: string[] = [];
  cloud.use(
    http.post(at('/active-context/update'), async ({ request }) => {
      places.push(((await request.json()) as { focus_path: string }).focus_path);
      return HttpResponse.json({ ok: true });
    }),
  );
  const clock = new ManualClock();
  const view = render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter>
        <AppShell pieces={given} clock={clock} />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  const settle = () => act(() => clock.advance(SLOT_FADE_MS));
  return { ...view, clock, places, settle };
}

const searchButton = () => screen.getByRole('button', { name: 'Jump to a companion or view' });

/** The palette's view rows as {label, current}, read with the palette open, then closed again. */
async function paletteViews() {
  await userEvent.click(searchButton());
  const rows = within(await screen.findByRole('listbox'))
    .getAllByRole('option')
    .filter((row) => row.dataset.kind === 'view')
    .map((row) => ({
      label: row.querySelector('[data-row-label]')?.textContent,
      current: /current/.test(row.textContent ?? ''),
    }));
  await userEvent.keyboard('{Escape}');
  return rows;
}
const viewLabels = async () => (await paletteViews()).map((row) => row.label);
const currentViews = async () => (await paletteViews()).filter((row) => row.current).map((row) => row.label);

async function jumpTo(label: string) {
  await userEvent.click(searchButton());
  const row = within(await screen.findByRole('listbox'))
    .getAllByRole('option')
    .find((option) => option.querySelector('[data-row-label]')?.textContent === label);
  await userEvent.click(within(row!).getByRole('button'));
}

const navigate = (detail: unknown) =>
  act(() => void window.dispatchEvent(new CustomEvent('olvy-navigate', { detail })));

describe('AppShell', () => {
  it('personal: the bar, a skeleton for a view still to come, the place reported, the world kept', async () => {
    const { places, settle } = mount();
    expect(await screen.findByText('world sections')).toBeInTheDocument();
    expect(await viewLabels()).toEqual(['World', 'Integrations', 'Automations', 'Portals', 'Settings', 'Marketplace']);
    expect(await currentViews()).toEqual(['World']);
    const layer = document.querySelector('[data-world-layer]');
    expect(worldShown()).toBe('true');

    await jumpTo('Integrations');
    settle();
    expect(await screen.findByRole('heading', { name: 'Integrations' })).toBeInTheDocument();
    expect(screen.getByText('Connect your platforms — Olvy will handle the rest.')).toBeInTheDocument();
    expect(layer).toHaveAttribute('aria-hidden', 'true');
    // Covered: the world's render loops rest.
    expect(worldShown()).toBe('false');
    expect(useSwarmStore.getState()).toMatchObject({ worldViewHidden: true, switcherHidden: true });
    expect(screen.getByText('pill hidden')).toBeInTheDocument();
    expect(screen.getByText('controls hidden')).toBeInTheDocument();
    await waitFor(() => expect(places).toContain('Integrations — connected apps and services'));

    await jumpTo('World');
    settle();
    expect(document.querySelector('[data-world-layer]')).toBe(layer);
    expect(layer).not.toHaveAttribute('aria-hidden');
    expect(worldShown()).toBe('true');
    expect(useSwarmStore.getState()).toMatchObject({ worldViewHidden: false, switcherHidden: false });
    expect(screen.getByText('pill shown')).toBeInTheDocument();
    expect(screen.getByText('controls shown')).toBeInTheDocument();
  });

  it('business: the business list, no world layer and no voice pill, but the artifact window', async () => {
    mount('business', {}, { ...pieces, ArtifactWindow: () => <p>artifact window</p> });
    expect(await screen.findByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
    const labels = await viewLabels();
    expect(labels.slice(0, 2)).toEqual(['Dashboard', 'Comms']);
    expect(labels).toContain('Configure');
    expect(document.querySelector('[data-world-layer]')).toBeNull();
    expect(screen.queryByText(/^pill/)).toBeNull();
    expect(screen.queryByText(/^controls/)).toBeNull();
    expect(screen.queryByText('world sections')).toBeNull();
    expect(screen.getByText('artifact window')).toBeInTheDocument();
  });

  it('the documents panel shows over the page only while the camera is on the island', async () => {
    mount('personal', {}, { ...pieces, DocumentsPanel: () => <p>documents panel</p> });
    await screen.findByText('world sections');
    expect(screen.queryByText('documents panel')).toBeNull();
    act(() => useSwarmStore.getState().setCameraMode('island'));
    expect(await screen.findByText('documents panel')).toBeInTheDocument();
    act(() => useSwarmStore.getState().setCameraMode('orbs'));
    expect(screen.queryByText('documents panel')).toBeNull();
  });

  it('"olvy-navigate" to a dashboard shows it and leaves the stored one', async () => {
    localStorage.setItem('olvy_active_dashboard', 'd1');
    const { settle, places } = mount();
    await screen.findByText('world sections');
    navigate({ path: 'dash:d2' });
    settle();
    expect(screen.getByText('showing dashboard d2')).toBeInTheDocument();
    expect(localStorage.getItem('olvy_active_dashboard')).toBe('d1');
    await waitFor(() => expect(places).toContain('Dashboard (id=d2)'));
  });

  it('"olvy-navigate" to the marketplace stays on the world with the marketplace focused', async () => {
    // The stage keeps the roster; here the roster is given.
    useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'h1', name: 'Olvy', is_orchestrator: true }]);
    useSwarmStore.setState({ cameraMode: 'graph' });
    mount();
    navigate({ nav: 'marketplace' });
    const { orchestrators, focusIndex, cameraMode } = useSwarmStore.getState();
    expect([orchestrators[focusIndex]?.kind, cameraMode]).toEqual(['marketplace', 'orbs']);
    expect(await currentViews()).toEqual(['Marketplace']);
  });

  it('draws the brain layer only while the brain is focused, hidden with the world', async () => {
    const Brain = ({ hudHidden }: { hudHidden: boolean }) => (
      <p data-brain-shown={String(useContext(LayerShownContext))} data-hud-hidden={String(hudHidden)}>
        memory graph
      </p>
    );
    useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'h1', name: 'Olvy', is_orchestrator: true }]);
    const { settle } = mount('personal', {}, { ...pieces, BrainLayer: Brain });
    await screen.findByText('world sections');
    expect(screen.queryByText('memory graph')).toBeNull();
    const focus = (kind: string) =>
      act(() => {
        const { orchestrators, setFocusIndex } = useSwarmStore.getState();
        setFocusIndex(orchestrators.findIndex((o) => (o.kind ?? 'companion') === kind));
      });
    focus('brain');
    expect(screen.getByText('memory graph')).toHaveAttribute('data-brain-shown', 'true');
    expect(screen.getByText('memory graph')).toHaveAttribute('data-hud-hidden', 'false');
    act(() => useSwarmStore.getState().openCardView());
    expect(screen.getByText('memory graph')).toHaveAttribute('data-hud-hidden', 'true');
    act(() => useSwarmStore.getState().closeCardView());
    expect(screen.getByText('memory graph')).toHaveAttribute('data-hud-hidden', 'false');
    await jumpTo('Integrations');
    settle();
    expect(screen.getByText('memory graph')).toHaveAttribute('data-brain-shown', 'false');
    expect(screen.getByText('memory graph')).toHaveAttribute('data-hud-hidden', 'true');
    await jumpTo('World');
    settle();
    focus('companion');
    expect(screen.queryByText('memory graph')).toBeNull();
  });

  it('keeps the brain layer, without its HUDs, while the crossing still slides the globe out', async () => {
    const Brain = ({ hudHidden }: { hudHidden: boolean }) => <p data-hud-hidden={String(hudHidden)}>memory graph</p>;
    useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'h1', name: 'Olvy', is_orchestrator: true }]);
    mount('personal', {}, { ...pieces, BrainLayer: Brain });
    await screen.findByText('world sections');
    const focus = (kind: string) =>
      act(() => {
        const { orchestrators, setFocusIndex } = useSwarmStore.getState();
        setFocusIndex(orchestrators.findIndex((o) => (o.kind ?? 'companion') === kind));
      });
    // The stage's part, played by hand: the crossing asked for each focus, then stepped.
    const cross = (to: OccupantKey, seconds: number) =>
      act(() => {
        const { state, distances } = worldCrossing;
        requestCrossing(state, to, 1, distances);
        stepCrossing(state, seconds, distances);
        publishWorldCrossing();
      });
    try {
      focus('brain');
      cross('brain', 0.3);
      cross('brain', 0.5);
      expect(screen.getByText('memory graph')).toHaveAttribute('data-hud-hidden', 'false');
      focus('companion');
      expect(screen.getByText('memory graph')).toHaveAttribute('data-hud-hidden', 'true');
      cross('olvy', 0.1);
      expect(screen.getByText('memory graph')).toBeInTheDocument();
      cross('olvy', 0.1);
      expect(screen.getByText('memory graph')).toBeInTheDocument();
      // Out of sight once the companions start coming in.
      cross('olvy', 0.1);
      expect(screen.queryByText('memory graph')).toBeNull();
    } finally {
      act(() => resetWorldCrossing());
    }
  });

  it('opens the canvas made from a knowledge entry instead of the document', async () => {
    cloud.use(
      http.get(at('/dashboards'), () =>
        HttpResponse.json([{ id: 'c7', name: 'Plan', view_type: 'canvas', knowledge_entry_id: 'k2' }]),
      ),
    );
    const { settle, places } = mount();
    await waitFor(async () => expect(await viewLabels()).toContain('Plan'));
    act(() => useSwarmStore.getState().openKnowledgeEntry('k2'));
    settle();
    expect(screen.getByText('showing dashboard c7')).toBeInTheDocument();
    expect(localStorage.getItem('olvy_active_dashboard')).toBe('c7');
    expect(useSwarmStore.getState().pendingKnowledgeOpen).toBeNull();
    await waitFor(() => expect(places).toContain('Canvas: "Plan" (id=c7)'));
  });

  it('publishes the dashboards reload while mounted, and reloads on a dashboard change', async () => {
    let loads = 0;
    cloud.use(
      http.get(at('/dashboards'), () => {
        loads += 1;
        return HttpResponse.json([]);
      }),
    );
    const { unmount } = mount();
    await waitFor(() => expect(loads).toBe(1));
    act(() => window.__refreshDashboards?.());
    await waitFor(() => expect(loads).toBe(2));
    act(() => void window.dispatchEvent(new CustomEvent('config-changed', { detail: { type: 'canvas_changed' } })));
    await waitFor(() => expect(loads).toBe(3));
    act(() => void window.dispatchEvent(new CustomEvent('config-changed', { detail: { type: 'other' } })));
    unmount();
    expect(window.__refreshDashboards).toBeUndefined();
    expect(loads).toBe(3);
  });

  it('shows the API-key banner, and "Open Settings" hides it for this user', async () => {
    mount('personal', { billing_mode: 'byo', byo_key_set: false });
    const banner = await screen.findByRole('alert', { name: 'API key needed' });
    await userEvent.click(within(banner).getByRole('button', { name: 'Open Settings' }));
    expect(screen.queryByRole('alert', { name: 'API key needed' })).toBeNull();
    expect(localStorage.getItem('olvy_byo_notice_dismissed:u1')).toBe('1');
    // Personal settings keep the world and mark it as the current place.
    expect(await currentViews()).toEqual(['World']);
  });

  it('asks for the module manifest only when the user record has no modules, and shows its items in business mode', async () => {
    let asked = 0;
    cloud.use(
      http.get(at('/modules/manifest'), () => {
        asked += 1;
        return HttpResponse.json({
          modules: [{ nav_items: [{ nav_id: 'pm-leases', label: 'Leases', icon: 'FileText' }] }],
        });
      }),
    );
    mount('business');
    await waitFor(async () => expect(await viewLabels()).toContain('Leases'));
    expect(asked).toBe(1);
  });
});

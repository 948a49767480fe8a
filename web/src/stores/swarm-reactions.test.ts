// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../test/fakes';
import {
  CONFIGURE_REOPEN_MS,
  focusOrchestrator,
  openConfigure,
  pulseAgent,
  showPlace,
  showWorkerOrbs,
} from './swarm-reactions';
import { provideSettingsOpener, useSwarmStore, type SettingsOpener } from './swarm-store';

const swarm = () => useSwarmStore.getState();
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function fakeOpener() {
  const opener = {
    sectionForPetal: vi.fn((petal: string) =>
      petal === 'abilities' ? { section: 'olvy', tab: 'abilities' } : { section: 'account' },
    ),
    openSettingsAt: vi.fn(),
    closeSettingsWindow: vi.fn(),
  } satisfies SettingsOpener;
  provideSettingsOpener(async () => opener);
  return opener;
}

afterEach(() => provideSettingsOpener(async () => null));

describe('open_configure', () => {
  it('focuses the lead and opens the section twice, 600 ms apart', async () => {
    const opener = fakeOpener();
    const clock = new ManualClock();
    swarm().setFocusIndex(2);
    openConfigure('abilities', clock);
    expect(swarm()).toMatchObject({ focusIndex: 0, panelOpen: true, panelSection: 'abilities', panelSize: 'quick' });
    await settle();
    expect(opener.openSettingsAt.mock.calls).toEqual([['olvy', 'abilities']]);
    clock.advance(CONFIGURE_REOPEN_MS - 1);
    await settle();
    expect(opener.openSettingsAt).toHaveBeenCalledTimes(1);
    clock.advance(1);
    await settle();
    expect(opener.openSettingsAt.mock.calls).toEqual([
      ['olvy', 'abilities'],
      ['olvy', 'abilities'],
    ]);
  });

  it('does nothing while the world is hidden', async () => {
    const opener = fakeOpener();
    const clock = new ManualClock();
    swarm().setFocusIndex(2);
    swarm().setWorldViewHidden(true);
    openConfigure('abilities', clock);
    expect(clock.pending()).toEqual([]);
    await settle();
    expect(opener.openSettingsAt).not.toHaveBeenCalled();
    expect(swarm()).toMatchObject({ focusIndex: 2, panelOpen: false });
  });

  it('keeps the shortcut state when there is no settings window to open', async () => {
    openConfigure('you', new ManualClock());
    await settle();
    expect(swarm()).toMatchObject({ panelOpen: true, panelSection: 'you' });
    provideSettingsOpener(() => Promise.reject(new Error('not built')));
    swarm().closePanel();
    await settle();
    expect(swarm()).toMatchObject({ panelOpen: false, panelSection: null });
  });

  it('closes the settings window with the shortcut', async () => {
    const opener = fakeOpener();
    swarm().closePanel();
    await settle();
    expect(opener.closeSettingsWindow).toHaveBeenCalledTimes(1);
  });
});

describe('show_place', () => {
  const roster = [
    { id: 'h-b', name: 'B', agent_type: 'companion' },
    { id: 'lead', name: 'Nova', is_orchestrator: true },
  ];

  it.each([
    ['brain', 1],
    ['marketplace', 2],
    ['olvy', 0],
  ])('focuses the place %s at %i', (place, index) => {
    swarm().setOrchestratorsFromHelpers(roster);
    swarm().setFocusIndex(3);
    showPlace(place);
    expect(swarm().focusIndex).toBe(index);
  });

  it('focuses the first entry for "olvy" when no lead is flagged, and leaves an already focused place alone', () => {
    swarm().setOrchestratorsFromHelpers([{ id: 'h-b', name: 'B' }]);
    swarm().setFocusIndex(1);
    showPlace('olvy');
    expect(swarm().focusIndex).toBe(0);
    swarm().openPanel('you');
    showPlace('olvy');
    expect(swarm().panelOpen).toBe(true);
  });
});

describe('the chat on the world', () => {
  it('pulses the orb of a companion named by its slug, and focuses it after a quick message', () => {
    swarm().setOrchestratorsFromHelpers([
      { id: 'lead', name: 'Nova', is_orchestrator: true },
      { id: 'h-juno', name: 'Juno' },
    ]);
    pulseAgent('juno');
    pulseAgent('nova');
    pulseAgent('ghost');
    expect(swarm().dispatchPulses).toEqual({ 'h-juno': 1, lead: 1, ghost: 1 });
    focusOrchestrator('juno');
    expect(swarm().orchestrators[swarm().focusIndex]!.id).toBe('h-juno');
    focusOrchestrator('ghost');
    expect(swarm().orchestrators[swarm().focusIndex]!.id).toBe('h-juno');
  });
});

describe('worker orbs at stream open', () => {
  const bot = (id: string, status: string, parent = 'olvy') => ({
    id,
    name: id,
    agent_type: 'bot',
    parent_companion_id: parent,
    status,
  });

  it('spawns one orb per busy bot of the first orchestrator and dissolves the others', () => {
    swarm().spawnWorkerOrb('olvy', 'b-idle', 'b-idle');
    showWorkerOrbs([
      bot('b-work', 'working'),
      bot('b-queue', 'queued'),
      bot('b-idle', 'idle'),
      bot('b-else', 'working', 'h-other'),
      { id: 'c-1', name: 'C', agent_type: 'companion', status: 'working', parent_companion_id: 'olvy' },
    ]);
    showWorkerOrbs([bot('b-work', 'working')]);
    expect(swarm().spawnedOrbs.map((orb) => [orb.id, orb.agentId, orb.isWorker, orb.state])).toEqual([
      ['olvy-b-idle', 'b-idle', true, 'dissolving'],
      ['olvy-b-work', 'b-work', true, 'emerging'],
      ['olvy-b-queue', 'b-queue', true, 'emerging'],
    ]);
  });
});

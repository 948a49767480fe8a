// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { emptyEngineHooks } from '../features/chat/hooks/chat-engine';
import { emptyStreamHooks, type StreamContext } from '../features/chat/hooks/stream-context';
import { ownHandlers } from '../features/chat/hooks/stream-handlers';
import { provideSettingsOpener, useSwarmStore } from '../stores/swarm-store';
import { ManualClock } from '../test/fakes';
import { fillWorldHooks } from './world-hooks';

const swarm = () => useSwarmStore.getState();
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function filled() {
  const clock = new ManualClock();
  const stream = emptyStreamHooks();
  const engine = emptyEngineHooks();
  fillWorldHooks(stream, engine, clock);
  const context = { hooks: stream } as unknown as StreamContext;
  return { clock, stream, engine, context };
}

afterEach(() => provideSettingsOpener(async () => null));

describe('the world through the stream', () => {
  it('opens " Abilities " on the lead, and again 600 ms later', async () => {
    const opened: string[] = [];
    provideSettingsOpener(async () => ({
      sectionForPetal: (petal) => ({ section: 'olvy', tab: petal }),
      openSettingsAt: (section, tab) => void opened.push(`${section}/${tab}`),
      closeSettingsWindow: vi.fn(),
    }));
    const { clock, context } = filled();
    swarm().setFocusIndex(1);
    void ownHandlers.open_configure({ section: ' Abilities ' }, context);
    await settle();
    expect(swarm()).toMatchObject({ focusIndex: 0, panelSection: 'abilities', panelSize: 'quick' });
    expect(opened).toEqual(['olvy/abilities']);
    expect(clock.pending()).toEqual([600]);
    clock.advance(600);
    await settle();
    expect(opened).toEqual(['olvy/abilities', 'olvy/abilities']);
  });

  it('does nothing for open_configure while the world is hidden', () => {
    const { clock, context } = filled();
    swarm().setWorldViewHidden(true);
    swarm().setFocusIndex(1);
    void ownHandlers.open_configure({ section: 'abilities' }, context);
    expect(swarm()).toMatchObject({ focusIndex: 1, panelOpen: false });
    expect(clock.pending()).toEqual([]);
  });

  it('focuses a place and reloads the knowledge graph', () => {
    const { context } = filled();
    void ownHandlers.show_place({ place: ' Marketplace' }, context);
    expect(swarm().focusIndex).toBe(2);
    void ownHandlers.dashboard_changed({}, { ...context, raise: vi.fn() });
    expect(swarm().knowledgeVersion).toBe(1);
  });

  it('pulses and focuses from the chat, and spawns worker orbs at stream open', () => {
    const { stream, engine } = filled();
    engine.dispatchPulse('olvy');
    expect(swarm().dispatchPulses).toEqual({ olvy: 1 });
    engine.focusOrchestrator('marketplace');
    expect(swarm().focusIndex).toBe(2);
    stream.workerOrbs([{ id: 'b1', name: 'B1', agent_type: 'bot', parent_companion_id: 'olvy', status: 'working' }]);
    expect(swarm().spawnedOrbs.map((orb) => orb.id)).toEqual(['olvy-b1']);
  });
});

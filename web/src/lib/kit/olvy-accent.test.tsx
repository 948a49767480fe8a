import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const accentOnRoot = () => document.documentElement.style.getPropertyValue('--olvy-accent');

// Each test gets fresh theme and window modules, so a registered theme or a
// window label never leaks into the next.
async function load() {
  const kit = await import('./olvy-accent');
  const themes = await import('../../stores/orb-themes');
  const swarm = await import('../../stores/swarm-store');
  const crossWindow = await import('../page/cross-window');
  const worldLook = await import('../../stores/world-look-store');
  const { PublishedAccent } = await import('../../components/published-accent');
  return { kit, themes, swarm, worldLook, crossWindow, PublishedAccent };
}

beforeEach(() => vi.resetModules());
afterEach(() => document.documentElement.style.removeProperty('--olvy-accent'));

describe('the lead accent', () => {
  it('is the theme accent of "olvy" when the roster names no lead', async () => {
    const { kit, swarm } = await load();
    swarm.useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'h-juno', name: 'Juno', color: '#26d968' }]);
    expect(swarm.useSwarmStore.getState().orchestrators.some((entry) => entry.orchestrator)).toBe(false);
    expect(kit.olvyAccentColor()).toBe('#ff6d00');
  });

  it('follows the first lead of the roster, in lower case', async () => {
    const { kit, swarm } = await load();
    swarm.useSwarmStore.getState().setOrchestratorsFromHelpers([
      { id: 'h-nova', name: 'Nova', color: '#3A86FF', is_orchestrator: true },
      { id: 'h-juno', name: 'Juno', color: '#26d968' },
    ]);
    expect(kit.olvyAccentColor()).toBe('#3a86ff');
  });

  it('republishes on a new theme for the lead, and changes no store state', async () => {
    const { themes, swarm, worldLook, PublishedAccent } = await load();
    render(<PublishedAccent />);
    expect(accentOnRoot()).toBe('#ff6d00');

    const swarmBefore = swarm.useSwarmStore.getState();
    const lookBefore = worldLook.useWorldLookStore.getState();
    act(() => themes.registerTheme('olvy', themes.themeFromColor('#26D968')));

    expect(accentOnRoot()).toBe('#26d968');
    expect(swarm.useSwarmStore.getState()).toBe(swarmBefore);
    expect(worldLook.useWorldLookStore.getState()).toBe(lookBefore);
  });

  it('writes only when the colour changes', async () => {
    const { kit } = await load();
    const root = document.createElement('div');
    const setProperty = vi.spyOn(root.style, 'setProperty');
    expect(kit.publishOlvyAccent('#26d968', root)).toBe('#26d968');
    kit.publishOlvyAccent('#26d968', root);
    expect(setProperty).toHaveBeenCalledTimes(1);
  });

  it('takes the kept lead look in a window other than main, which has no team list', async () => {
    localStorage.setItem('olvy_orchestrator_look', JSON.stringify({ id: 'olvy', name: 'Olvy', color: '#26d968' }));
    const { crossWindow, swarm, PublishedAccent } = await load();
    crossWindow.setWindowLink({ label: () => 'chat-x', emitToMain: () => {} });
    expect(crossWindow.isMainWindow()).toBe(false);
    swarm.resetSwarmStore();

    render(<PublishedAccent />);
    expect(accentOnRoot()).toBe('#26d968');
  });
});

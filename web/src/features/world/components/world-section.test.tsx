// The interim world section: the switcher in the box, the notice only while
// 3D is off, and the space bar for voice everywhere but where one types.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { webglStatusStore } from '../../../lib/page/webgl';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { WorldSection } from './world-section';

// jsdom has no WebGL: the sea draws with a renderer that draws nothing, and no frames run.
vi.mock('../../../components/world/sea-scene', async (original) =>
  (await import('../../../test/stand-in-renderer')).seaSceneWithoutWebGL(
    await original<typeof import('../../../components/world/sea-scene')>(),
  ),
);

function renderSection() {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <label>
        Message
        <input />
      </label>
      <WorldSection />
    </QueryClientProvider>,
  );
}

describe('WorldSection', () => {
  it.each([
    ['available', false],
    ['unknown', false],
    ['forced-off', true],
    ['unavailable', true],
  ] as const)('with WebGL %s shows the notice: %s', (status, notice) => {
    act(() => webglStatusStore.setState({ status }));
    renderSection();
    expect(screen.getByRole('button', { name: 'Switch right' })).toBeVisible();
    expect(screen.queryByText('The 3D world is off') !== null).toBe(notice);
    // The sea fills the box, in 3D or in 2D.
    const box = document.querySelector('[data-world-box]')!;
    expect(box.querySelector('canvas[data-sea-canvas]') === null).toBe(notice);
    expect(box.querySelector('[data-static-sea="world"]') !== null).toBe(notice);
  });

  it('wakes voice for the focused occupant with the space bar on the page', async () => {
    renderSection();
    await userEvent.click(screen.getByRole('tab', { name: 'Bring Brain forward' }));
    act(() => (document.activeElement as HTMLElement).blur());
    await userEvent.keyboard(' ');
    expect(useVoiceStore.getState()).toMatchObject({
      awake: true,
      agentState: 'connecting',
      voiceCompanionId: 'brain',
    });
    await userEvent.keyboard(' ');
    expect(useVoiceStore.getState().awake).toBe(false);
  });

  it('leaves the space bar to a text field', async () => {
    renderSection();
    const field = screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field, 'a b');
    expect(field).toHaveValue('a b');
    expect(useVoiceStore.getState().awake).toBe(false);
    expect(useSwarmStore.getState().focusIndex).toBe(0);
  });
});

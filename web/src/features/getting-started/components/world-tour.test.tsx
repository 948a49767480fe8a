import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useSwarmStore } from '../../../stores/swarm-store';
import { checklistRecord, showSurfaces } from './surfaces-harness';

const key = (name: string) => fireEvent.keyDown(window, { key: name });
const tour = () => screen.queryByRole('dialog', { name: /^Tour, step/ });

async function openTour() {
  const shown = showSurfaces(checklistRecord());
  fireEvent.click(await screen.findByRole('button', { name: /Take the tour/ }));
  return shown;
}

describe('the world tour', () => {
  it('starts at the chat panel with the drawer opened, and Escape closes it completing nothing', async () => {
    const raised: unknown[] = [];
    const listen = (event: Event) => raised.push((event as CustomEvent).detail);
    window.addEventListener('olvy:conversation-drawer', listen);
    const { paths } = await openTour();
    window.removeEventListener('olvy:conversation-drawer', listen);
    expect(tour()).toHaveAccessibleName('Tour, step 1 of 5: Chat panel');
    expect(screen.getByRole('button', { name: 'Back' })).toBeDisabled();
    expect(raised).toEqual([{ open: true }]);
    key('Escape');
    expect(tour()).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(paths()).toEqual([]);
  });

  it('goes on with Right but not past the last stop, back with Left, and "Got it" completes the step', async () => {
    const { paths } = await openTour();
    for (let i = 0; i < 6; i += 1) key('ArrowRight');
    expect(tour()).toHaveAccessibleName('Tour, step 5 of 5: The brain HUD');
    key('ArrowLeft');
    expect(tour()).toHaveAccessibleName('Tour, step 4 of 5: The brain itself');
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Got it' }));
    expect(tour()).toBeNull();
    await waitFor(() => expect(paths()).toEqual(['/onboarding/checklist/tour/complete']));
    expect(await screen.findByText('Three left')).toBeInTheDocument();
  });

  it('focuses each stop’s place and gives the noted focus back when closed', async () => {
    const swarm = useSwarmStore.getState();
    const brain = swarm.orchestrators.findIndex((entry) => entry.kind === 'brain');
    const shop = swarm.orchestrators.findIndex((entry) => entry.kind === 'marketplace');
    act(() => swarm.setFocusIndex(shop));
    await openTour();
    expect(useSwarmStore.getState().focusIndex).toBe(0);
    key('ArrowRight');
    key('ArrowRight');
    key('ArrowRight');
    expect(useSwarmStore.getState().focusIndex).toBe(brain);
    fireEvent.click(screen.getByRole('button', { name: 'Close the tour' }));
    expect(useSwarmStore.getState().focusIndex).toBe(shop);
  });

  it('centres the card with its middle at 58 % of the height when the stop’s anchor is not on the page', async () => {
    await openTour();
    key('ArrowRight');
    key('ArrowRight');
    expect(tour()).toHaveAccessibleName('Tour, step 3 of 5: Voice mode');
    expect(tour()).toHaveStyle({
      left: `${(window.innerWidth - 360) / 2}px`,
      top: `${window.innerHeight * 0.58 - 90}px`,
    });
  });
});

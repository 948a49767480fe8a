// The driving and watching banner on the host's events: how long it stays,
// which mode wins, and what its buttons do at once.
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';

let host: FakeBridge;
let DrivingBanner: ComponentType;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ DrivingBanner } = await import('./driving-banner'));
});
afterAll(() => host.remove());
beforeEach(() => {
  vi.useFakeTimers();
  host.calls.length = 0;
  for (const cmd of ['local_panic_stop', 'local_driving_resume', 'local_watch_stop']) host.handle(cmd, () => null);
});
afterEach(() => vi.useRealTimers());

const flush = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));
const driving = (payload: Record<string, unknown>) =>
  act(() => host.emit('olvy-driving', { active: false, action: '', stopped: false, ...payload }));
const watching = (payload: Record<string, unknown>) => act(() => host.emit('olvy-watching', payload));
const banner = () => screen.queryByRole('status', { name: 'Driving indicator' });
const cmds = () => host.calls.map((c) => c.cmd);

async function mount() {
  render(<DrivingBanner />);
  await flush();
}

describe('the driving banner', () => {
  it('stays 2,500 ms after an action ends', async () => {
    await mount();
    expect(banner()).toBeNull();
    await driving({ active: true, action: 'Clicking in Sketchbook', actor: 'Pax' });
    expect(banner()).toHaveTextContent('Pax is driving');
    expect(banner()).toHaveTextContent('Clicking in Sketchbook');
    await driving({ active: false });
    await flush(2499);
    expect(banner()).toHaveTextContent('Pax is driving');
    await flush(1);
    expect(banner()).toBeNull();
  });

  it('keeps showing through a new action inside the 2,500 ms', async () => {
    await mount();
    await driving({ active: true, action: 'Clicking in Notes', actor: 'Pax' });
    await driving({ active: false });
    await flush(2000);
    await driving({ active: true, action: 'Typing in Notes' });
    await flush(1000);
    // The actor stays when the next event names none.
    expect(banner()).toHaveTextContent('Pax is drivingTyping in Notes');
    await driving({ active: false });
    await flush(2499);
    expect(banner()).not.toBeNull();
    await flush(1);
    expect(banner()).toBeNull();
  });

  it('reads the stopped text at once on "Stop", stays stopped, and hides on "Resume"', async () => {
    await mount();
    await driving({ active: true, action: 'Clicking in Notes', actor: 'Pax' });
    await driving({ active: false });
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(banner()).toHaveTextContent("Stopped — Pax's hands are off");
    await flush();
    expect(cmds()).toEqual(['local_panic_stop']);
    // The host's own stop event, and the time the ended action would have hidden it, keep it up.
    await driving({ active: false, action: 'stopped', stopped: true });
    await flush(5000);
    expect(banner()).toHaveTextContent("Stopped — Pax's hands are off");
    fireEvent.click(screen.getByRole('button', { name: 'Resume' }));
    expect(banner()).toBeNull();
    await flush();
    expect(cmds()).toEqual(['local_panic_stop', 'local_driving_resume']);
  });

  it('shows the stopped text for a stop made elsewhere, with the default actor', async () => {
    await mount();
    await driving({ active: false, action: 'stopped', stopped: true });
    expect(banner()).toHaveTextContent("Stopped — A companion's hands are off");
    expect(screen.getByRole('button', { name: 'Resume' })).toBeInTheDocument();
  });

  it('lets driving win over watching, and shows watching once driving hides', async () => {
    await mount();
    await watching({ active: true, actor: 'Juno' });
    expect(banner()).toHaveTextContent('Juno is watchingfollowing along');
    await driving({ active: true, action: 'Scrolling in Notes' });
    expect(banner()).toHaveTextContent('Juno is drivingScrolling in Notes');
    expect(screen.getByRole('button', { name: 'Stop' })).toBeInTheDocument();
    await driving({ active: false });
    await flush(2500);
    expect(banner()).toHaveTextContent('Juno is watching');
    fireEvent.click(screen.getByRole('button', { name: 'Stop watching' }));
    expect(banner()).toBeNull();
    await flush();
    expect(cmds()).toEqual(['local_watch_stop']);
  });
});

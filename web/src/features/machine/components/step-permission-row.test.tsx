// A first-run permission row over a probe the test answers, on the manual clock.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { StepPermissionRow } from './step-permission-row';

function probeOf(read: () => Promise<boolean>) {
  return { read: vi.fn(read), request: vi.fn(() => Promise.resolve()), openSettings: vi.fn(() => Promise.resolve()) };
}

function renderRow(probe: ReturnType<typeof probeOf>, active: boolean) {
  const clock = new ManualClock();
  const readings: (boolean | null)[] = [];
  render(
    <StepPermissionRow
      title="Reading the screen"
      text="Lets Olvy read the screen."
      probe={probe}
      active={active}
      onReading={(on) => readings.push(on)}
      clock={clock}
    />,
  );
  const advance = (ms: number) =>
    act(async () => {
      clock.advance(ms);
      await Promise.resolve();
    });
  return { clock, readings, advance };
}

describe('a first-run permission row', () => {
  it('reads at once and every 1.5 s, counting a failed read as off', async () => {
    let answer: () => Promise<boolean> = () => Promise.reject(new Error('no host'));
    const probe = probeOf(() => answer());
    const { readings, advance } = renderRow(probe, true);
    expect(screen.getByText('Checking')).toBeInTheDocument();
    await advance(0);
    expect(screen.getByRole('button', { name: 'Enable' })).toBeEnabled();
    expect(probe.read).toHaveBeenCalledTimes(1);
    answer = () => Promise.resolve(true);
    await advance(1499);
    expect(probe.read).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(probe.read).toHaveBeenCalledTimes(2);
    expect(screen.getByText('On')).toBeInTheDocument();
    expect(readings).toEqual([null, false, true]);
  });

  it('asks on "Enable", reads again 1.2 s later and opens the settings when still off', async () => {
    const probe = probeOf(() => Promise.resolve(false));
    const { advance } = renderRow(probe, true);
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Enable' }));
    await advance(0);
    expect(probe.request).toHaveBeenCalledTimes(1);
    await advance(1199);
    expect(probe.openSettings).not.toHaveBeenCalled();
    await advance(1);
    expect(probe.openSettings).toHaveBeenCalledTimes(1);
  });

  it('reads nothing while inactive', async () => {
    const probe = probeOf(() => Promise.resolve(true));
    const { clock, advance } = renderRow(probe, false);
    await advance(5000);
    expect(probe.read).not.toHaveBeenCalled();
    expect(clock.pending()).toEqual([]);
    expect(screen.getByText('Checking')).toBeInTheDocument();
  });
});

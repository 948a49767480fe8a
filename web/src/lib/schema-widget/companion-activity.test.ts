import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useTeamActivity, type TeamActivity } from './companion-activity';

function manualLoads() {
  const pending: { resolve: (value: TeamActivity) => void; reject: (error: Error) => void }[] = [];
  const load = () => new Promise<TeamActivity>((resolve, reject) => pending.push({ resolve, reject }));
  return { load, pending };
}

const activity = (name: string): TeamActivity => ({ helpers: [{ id: name, name }], inflight: 0, completed: 1 });

describe('loading the team activity', () => {
  it('loads again when the trigger changes, and a later failure keeps what was loaded', async () => {
    const { load, pending } = manualLoads();
    const { result, rerender } = renderHook(({ trigger }) => useTeamActivity(trigger, load), {
      initialProps: { trigger: 0 },
    });
    expect(result.current).toEqual({ phase: 'loading' });
    await act(async () => pending[0]?.resolve(activity('Di')));
    expect(result.current).toEqual({ phase: 'loaded', activity: activity('Di') });
    rerender({ trigger: 1 });
    expect(pending).toHaveLength(2);
    await act(async () => pending[1]?.reject(new Error('down')));
    expect(result.current).toEqual({ phase: 'loaded', activity: activity('Di') });
  });

  it('fails when the first load fails, and drops an answer the next trigger replaced', async () => {
    const { load, pending } = manualLoads();
    const { result, rerender } = renderHook(({ trigger }) => useTeamActivity(trigger, load), {
      initialProps: { trigger: 0 },
    });
    await act(async () => pending[0]?.reject(new Error('down')));
    expect(result.current).toEqual({ phase: 'failed' });
    rerender({ trigger: 1 });
    rerender({ trigger: 2 });
    await act(async () => pending[2]?.resolve(activity('New')));
    await act(async () => pending[1]?.resolve(activity('Old')));
    expect(result.current).toEqual({ phase: 'loaded', activity: activity('New') });
  });
});

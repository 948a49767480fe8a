import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useChatStore, type StatusAck, type StepPhase } from '../../../stores/chat-store';
import { ManualClock } from '../../../test/fakes';
import { LINGER_MS, useLingeringSteps } from './lingering-steps';

const chat = () => useChatStore.getState();
const step = (id: string, phase: StepPhase, slug = 'juno'): StatusAck => ({
  id,
  agentSlug: slug,
  text: `step ${id}`,
  phase,
  timestamp: 1,
});

function watch(slug = 'juno') {
  const clock = new ManualClock();
  chat().addMessage(slug, {
    id: 'r1',
    role: 'assistant',
    content: 'Done.',
    timestamp: '2030-05-01T10:00:00.000Z',
    agentSlug: slug,
  });
  const view = renderHook(() => useLingeringSteps(slug, clock));
  const advance = (ms: number) => act(() => clock.advance(ms));
  const change = (run: () => void) => act(run);
  const live = () => chat().statusAcks.map((a) => a.id);
  const trail = () => (chat().messages[slug] ?? []).at(-1)?.toolTrail?.map((a) => [a.id, a.phase]);
  return { clock, view, advance, change, live, trail };
}

describe('steps left when a companion falls quiet', () => {
  it('moves finished steps into the last reply at 7000 ms, not at 6999', () => {
    const w = watch();
    w.change(() => {
      chat().addStatusAck(step('a1', 'complete'));
      chat().addStatusAck(step('a2', 'failed'));
    });
    w.advance(LINGER_MS - 1);
    expect(w.live()).toEqual(['a1', 'a2']);
    w.advance(1);
    expect(w.live()).toEqual([]);
    expect(w.trail()).toEqual([
      ['a1', 'complete'],
      ['a2', 'failed'],
    ]);
  });

  it.each<[string, () => void]>([
    ['a step still executing', () => chat().addStatusAck(step('a1', 'executing'))],
    ['a step under review', () => chat().addStatusAck(step('a1', 'reviewing'))],
    [
      'a companion still thinking',
      () => {
        chat().addStatusAck(step('a1', 'complete'));
        chat().setThinkingAgent('juno');
      },
    ],
    [
      'a reply still being written',
      () => {
        chat().addStatusAck(step('a1', 'complete'));
        chat().setStreamingText('Half', 'juno');
      },
    ],
  ])('keeps the steps of %s', (_label, given) => {
    const w = watch();
    w.change(given);
    w.advance(LINGER_MS * 3);
    expect(w.live()).toEqual(['a1']);
    expect(w.trail()).toBeUndefined();
  });

  it.each<[string, Array<() => void>]>([
    ['another step arrives', [() => chat().addStatusAck(step('a2', 'complete'))]],
    ['the companion thinks for a moment', [() => chat().setThinkingAgent('juno'), () => chat().setThinkingAgent(null)]],
  ])('starts the 7 s again when %s', (_label, midway) => {
    const w = watch();
    w.change(() => chat().addStatusAck(step('a1', 'complete')));
    w.advance(5_000);
    for (const change of midway) w.change(change);
    w.advance(LINGER_MS - 1);
    expect(w.live()).toContain('a1');
    w.advance(1);
    expect(w.live()).toEqual([]);
  });

  it('the quiet of another companion does not count', () => {
    const w = watch();
    w.change(() => {
      chat().addStatusAck(step('a1', 'complete'));
      chat().addStatusAck(step('p1', 'complete', 'pax'));
    });
    w.advance(LINGER_MS);
    expect(w.live()).toEqual(['p1']);
  });

  it('a step that finishes starts the wait, and no timer outlives the view', () => {
    const w = watch();
    w.change(() => chat().addStatusAck(step('a1', 'executing')));
    w.advance(LINGER_MS);
    w.change(() => chat().addStatusAck(step('a1', 'complete')));
    w.view.unmount();
    w.advance(LINGER_MS);
    expect(w.live()).toEqual(['a1']);
  });
});

// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import { runSessionEnd } from '../lib/session-end';
import { loadPreferences } from './preferences';
import { useVoiceStore } from './voice-store';
import { useWorldLookStore } from './world-look-store';

const answer = { voice_mode: 'push_to_talk', world_look: { floor_color: '#112233', floor_synced: false } };

function held() {
  let release: () => void = () => {};
  const read = () => new Promise<typeof answer>((resolve) => (release = () => resolve(answer)));
  return { read, release: () => release() };
}

describe('preferences that answer late', () => {
  beforeEach(() => runSessionEnd());

  it.each([
    // what happens while the answer is on its way, whether the look is applied
    ['nothing', [], true],
    ['a sign-out', ['end'], false],
    ['a sign-out and a sign-in again', ['end', 'new'], false],
  ] as const)('after %s, applied: %s', async (_label, meanwhile, applied) => {
    const first = held();
    const loading = loadPreferences(first.read);
    for (const step of meanwhile) {
      if (step === 'end') runSessionEnd();
      // The new session asks for its own and has not heard yet.
      else void loadPreferences(() => new Promise(() => {}));
    }
    first.release();
    await loading;
    expect(useWorldLookStore.getState().floorColor).toBe(applied ? '#112233' : null);
    expect(useVoiceStore.getState().pushToTalk).toBe(applied);
  });
});

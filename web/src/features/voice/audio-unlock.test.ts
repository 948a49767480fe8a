import { afterEach, describe, expect, it, vi } from 'vitest';
import { unlockAudioOnFirstPress } from './audio-unlock';

describe('the audio unlock', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('resumes and closes one suspended context on the first press only', async () => {
    const made: { resumed: boolean; closed: boolean }[] = [];
    vi.stubGlobal(
      'AudioContext',
      class {
        state = 'suspended';
        entry = { resumed: false, closed: false };
        constructor() {
          made.push(this.entry);
        }
        resume() {
          this.entry.resumed = true;
          return Promise.resolve();
        }
        close() {
          this.entry.closed = true;
          return Promise.resolve();
        }
      },
    );
    const lines: unknown[] = [];
    const target = document.createElement('div');
    unlockAudioOnFirstPress(target, (line) => lines.push(line));
    target.dispatchEvent(new Event('keydown'));
    target.dispatchEvent(new Event('click'));
    await vi.waitFor(() => expect(made).toEqual([{ resumed: true, closed: true }]));
    expect(lines).toEqual(['[audio] unlocked via keydown']);
  });
});

import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LayerShownContext } from '../../lib/page/on-screen';
import { useSwarmStore } from '../../stores/swarm-store';
import { useVoiceStore, type VoiceFields } from '../../stores/voice-store';
import { barTargets, EQ_BARS, EQ_MAX_HEIGHT, EQ_MIN_HEIGHT, restingBars, stepBars } from './equalizer';
import { VoiceStatusPill } from './voice-status-pill';

const voice = () => useVoiceStore.getState();
const set = (fields: Partial<VoiceFields>) => act(() => useVoiceStore.setState(fields));
const pill = () => screen.getByRole('button');
const announcer = () => screen.getByRole('status');

describe('the voice pill', () => {
  it.each<[string, Partial<VoiceFields>, string, string, number]>([
    ['asleep', {}, 'Spacebar for voice', 'Start voice — or press the space bar', 172],
    ['an error', { voiceError: 'api_unreachable' }, 'Voice unavailable', 'Voice unavailable — click to retry', 172],
    ['connecting', { awake: true, agentState: 'connecting' }, 'Connecting', 'Click to end voice', 228],
    [
      'listening while a video plays',
      { awake: true, agentState: 'listening', watching: true },
      'Watching · space to talk',
      'Mic paused while the video plays — press space to talk, click to end voice',
      172,
    ],
    [
      'talking over the video',
      { awake: true, agentState: 'listening', watching: true, talkOverMedia: true },
      'Listening',
      'Click to end voice',
      228,
    ],
    ['thinking', { awake: true, agentState: 'thinking' }, 'Thinking', 'Click to end voice', 228],
    ['speaking', { awake: true, agentState: 'speaking' }, 'Speaking', 'Click to end voice', 228],
  ])('%s reads its label, title and width', (_case, fields, label, title, width) => {
    useVoiceStore.setState(fields);
    render(<VoiceStatusPill />);
    expect(pill()).toHaveAccessibleName(title);
    expect(pill()).toHaveAttribute('title', title);
    expect(pill()).toHaveTextContent(label);
    expect(pill().style.width).toBe(`${width}px`);
    expect(pill()).toHaveAttribute('data-walkthrough', 'voice-pill');
  });

  it('keeps the last word since waking while the agent state has none', () => {
    useVoiceStore.setState({ awake: true, agentState: 'thinking' });
    render(<VoiceStatusPill />);
    set({ agentState: 'disconnected' });
    expect(pill()).toHaveTextContent('Thinking');
    set({ awake: false, agentState: 'sleeping' });
    set({ awake: true, agentState: 'disconnected' });
    expect(pill()).toHaveTextContent('Connecting');
  });

  it('a click wakes voice for the focused orchestrator, and the next one ends it', () => {
    render(<VoiceStatusPill />);
    fireEvent.click(pill());
    expect(voice()).toMatchObject({ awake: true, agentState: 'connecting', voiceCompanionId: 'olvy' });
    expect(pill()).toHaveTextContent('Connecting');
    fireEvent.click(pill());
    expect(voice()).toMatchObject({ awake: false, agentState: 'sleeping' });
  });

  it('wakes with an empty id when a place, not an orchestrator, is focused', () => {
    const brain = useSwarmStore.getState().orchestrators.findIndex((entry) => entry.kind === 'brain');
    useSwarmStore.setState({ focusIndex: brain });
    render(<VoiceStatusPill />);
    fireEvent.click(pill());
    expect(voice().voiceCompanionId).toBe('');
  });

  it('a click on "Voice unavailable" wakes voice again and clears the error', () => {
    useVoiceStore.setState({ voiceError: 'dropped' });
    render(<VoiceStatusPill />);
    expect(pill()).toHaveTextContent('Voice unavailable');
    fireEvent.click(pill());
    expect(voice()).toMatchObject({ awake: true, voiceError: null });
    expect(pill()).toHaveTextContent('Connecting');
  });

  it('hidden, it draws no pill but keeps the announcer', () => {
    render(<VoiceStatusPill hidden />);
    expect(screen.queryByRole('button')).toBeNull();
    expect(announcer()).toHaveAttribute('aria-live', 'assertive');
  });
});

describe('the announcer', () => {
  it('is silent until voice first wakes, then says each change', () => {
    render(<VoiceStatusPill />);
    expect(announcer()).toHaveAttribute('aria-live', 'assertive');
    expect(announcer()).toHaveTextContent(/^$/);
    const said: Array<[Partial<VoiceFields>, string]> = [
      [{ awake: true, agentState: 'connecting' }, 'Connecting.'],
      [{ agentState: 'listening' }, 'Listening. Talk to me.'],
      [{ watching: true }, 'Microphone paused while the video plays. Press space to talk.'],
      [{ talkOverMedia: true, agentState: 'thinking' }, 'Thinking.'],
      [{ agentState: 'speaking' }, 'Speaking.'],
      [
        { awake: false, agentState: 'sleeping', watching: false, talkOverMedia: false },
        'Not listening. Your microphone is off.',
      ],
    ];
    for (const [fields, text] of said) {
      set(fields);
      expect(announcer()).toHaveTextContent(text);
    }
  });
});

describe('the equalizer', () => {
  const flat = (value: number) => new Uint8Array(64).fill(value);

  it('rests at the floor with no sound and no breathing, and peaks in the middle at full sound', () => {
    expect(barTargets(flat(0), 1, false)).toEqual(restingBars());
    const loud = barTargets(flat(255), 0, false);
    expect(loud).toHaveLength(EQ_BARS);
    const heights = loud.map((bar) => bar.height);
    expect(Math.max(...heights)).toBeLessThanOrEqual(EQ_MAX_HEIGHT);
    expect(heights[5]).toBeGreaterThan(heights[0]!);
    expect(heights[0]).toBeCloseTo(heights[11]!);
    for (const bar of loud) expect(bar.height).toBeGreaterThan(EQ_MIN_HEIGHT);
  });

  it('breathes only when allowed, and each frame moves 75 % of the way', () => {
    const quarter = 0.75;
    const breathing = barTargets(flat(0), quarter, true);
    expect(breathing[0]!.height).toBeGreaterThan(EQ_MIN_HEIGHT);
    expect(barTargets(flat(0), quarter, false)[0]!.height).toBe(EQ_MIN_HEIGHT);
    const next = stepBars(restingBars(), [{ height: 11, opacity: 1 }]);
    expect(next[0]!.height).toBeCloseTo(EQ_MIN_HEIGHT + 0.75 * (11 - EQ_MIN_HEIGHT));
    expect(next[0]!.opacity).toBeCloseTo(0.6 + 0.75 * 0.4);
  });

  describe('while live', () => {
    let frames: Map<number, FrameRequestCallback>;
    let nextFrame: number;
    const runFrame = () => {
      const due = [...frames.values()];
      frames.clear();
      act(() => due.forEach((callback) => callback(0)));
    };
    const heights = () =>
      [...pill().querySelectorAll<HTMLSpanElement>('span[aria-hidden="true"] > span')].map((bar) => bar.style.height);
    const setHidden = (hidden: boolean) => {
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      act(() => void document.dispatchEvent(new Event('visibilitychange')));
    };

    let view: ReturnType<typeof render>;
    const tree = (covered: boolean) => (
      <LayerShownContext value={!covered}>
        <VoiceStatusPill />
      </LayerShownContext>
    );
    const cover = (covered: boolean) => view.rerender(tree(covered));

    beforeEach(() => {
      frames = new Map();
      nextFrame = 1;
      vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
        frames.set(nextFrame, callback);
        return nextFrame++;
      });
      vi.stubGlobal('cancelAnimationFrame', (id: number) => void frames.delete(id));
      useVoiceStore.setState({ awake: true, agentState: 'speaking' });
    });
    afterEach(() => {
      vi.unstubAllGlobals();
      Object.defineProperty(document, 'hidden', { value: false, configurable: true });
    });

    it.each<[string, (away: boolean) => void]>([
      ['the window is hidden', setHidden],
      ['another view covers it', (away) => cover(away)],
    ])('draws no frames while %s, and goes on from its last bars after', (_case, away) => {
      view = render(tree(false));
      runFrame();
      runFrame();
      const moving = heights();
      expect(heights()).toHaveLength(EQ_BARS);
      expect(moving.some((height) => height !== `${EQ_MIN_HEIGHT}px`)).toBe(true);

      away(true);
      expect(frames.size).toBe(0);
      expect(heights()).toEqual(moving);

      away(false);
      expect(frames.size).toBe(1);
      runFrame();
      expect(heights()).not.toEqual(moving);
      expect(heights().every((height) => height !== `${EQ_MIN_HEIGHT}px`)).toBe(true);
    });
  });
});

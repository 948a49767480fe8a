import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import * as voice from '../../stores/voice-store';
import { startAudioTap, type AudioTap } from './audio-tap';
import { RETAP_EVENT } from './barge-in';

/** An analyser that reports what the test puts in it. */
class FakeAnalyser {
  fftSize = 2048;
  smoothingTimeConstant = 0.8;
  wave: number[] = [];
  bins: number[] = [];
  readonly inputs: object[] = [];
  get frequencyBinCount() {
    return this.fftSize / 2;
  }
  getByteTimeDomainData(into: Uint8Array) {
    into.fill(128);
    into.set(this.wave);
  }
  getByteFrequencyData(into: Uint8Array) {
    into.fill(0);
    into.set(this.bins);
  }
}

class FakeContext {
  readonly analysers: FakeAnalyser[] = [];
  readonly sources: { tracks: MediaStreamTrack[]; outputs: object[]; disconnected: boolean }[] = [];
  readonly destination = {};
  closed = false;
  createAnalyser() {
    const analyser = new FakeAnalyser();
    this.analysers.push(analyser);
    return analyser;
  }
  createGain() {
    return { gain: { value: 1 }, connect: () => undefined };
  }
  createMediaStreamSource(stream: { tracks: MediaStreamTrack[] }) {
    const source = {
      tracks: stream.tracks,
      outputs: [] as object[],
      disconnected: false,
      connect: (node: object) => void source.outputs.push(node),
      disconnect: () => void (source.disconnected = true),
    };
    this.sources.push(source);
    return source;
  }
  close() {
    this.closed = true;
    return Promise.resolve();
  }
}

/** An element whose capture gives one audio track, cloned on each tap. */
function playingElement() {
  const element = document.createElement('audio') as HTMLAudioElement & { captureStream: () => MediaStream };
  const clones: { stopped: boolean }[] = [];
  const track = {
    clone: () => {
      const clone = { stopped: false, stop: () => void (clone.stopped = true) };
      clones.push(clone);
      return clone;
    },
  };
  element.captureStream = () => ({ getAudioTracks: () => [track] }) as unknown as MediaStream;
  return { element, clones };
}

describe('the audio tap', () => {
  let context: FakeContext;
  let hushed: boolean;
  let lines: string[];
  let tap: AudioTap;
  let frames: (() => void)[];

  beforeEach(() => {
    context = new FakeContext();
    hushed = false;
    lines = [];
    frames = [];
    // jsdom has no MediaStream; the tap only wraps the clones in one.
    (globalThis as { MediaStream?: unknown }).MediaStream ??= class {
      constructor(readonly tracks: MediaStreamTrack[]) {}
    };
    tap = startAudioTap({
      makeContext: () => context as unknown as AudioContext,
      requestFrame: (run) => frames.push(run),
      cancelFrame: () => undefined,
      hushed: () => hushed,
      log: (...line) => lines.push(line.map(String).join(' ')),
    });
  });
  afterEach(() => tap.stop());

  it('sets up a 256-sample level analyser without smoothing and a 128-sample spectrum one with 0.75', () => {
    const [level, spectrum] = context.analysers;
    expect([level!.fftSize, level!.smoothingTimeConstant]).toEqual([256, 0]);
    expect([spectrum!.fftSize, spectrum!.smoothingTimeConstant]).toEqual([128, 0.75]);
  });

  it('reads nothing without a tapped element, the level and spectrum of one that plays, and nothing while hushed', () => {
    tap.frame();
    expect([voice.voiceAmplitudeRaw, voice.voiceSpectrumLive]).toEqual([0, false]);

    const { element } = playingElement();
    document.body.append(element);
    element.dispatchEvent(new Event('playing'));
    expect(lines).toEqual(['[voice-audio] tap: captureStream=true src=stream tracks=1']);
    const [level, spectrum] = context.analysers;
    level!.wave = [128, 160, 64, 130];
    spectrum!.bins = Array.from({ length: 64 }, (_, i) => i * 2);
    tap.frame();
    expect(voice.voiceAmplitudeRaw).toBe(0.5);
    expect(voice.voiceSpectrumLive).toBe(true);
    expect([...voice.voiceSpectrumRaw]).toEqual(spectrum!.bins);

    hushed = true;
    tap.frame();
    expect([voice.voiceAmplitudeRaw, voice.voiceSpectrumLive]).toEqual([0, false]);
    element.remove();
  });

  it('taps an element once, and anew when it is announced for a retap', () => {
    const { element, clones } = playingElement();
    document.body.append(element);
    element.dispatchEvent(new Event('playing'));
    element.dispatchEvent(new Event('playing'));
    expect(context.sources).toHaveLength(1);
    expect(context.sources[0]!.outputs).toHaveLength(3);
    document.dispatchEvent(new CustomEvent(RETAP_EVENT, { detail: element }));
    expect(context.sources).toHaveLength(2);
    expect(context.sources[0]!.disconnected).toBe(true);
    expect(clones.map((clone) => clone.stopped)).toEqual([true, false]);
    element.remove();
  });

  it('lets go of everything when stopped', () => {
    const { element, clones } = playingElement();
    document.body.append(element);
    element.dispatchEvent(new Event('playing'));
    tap.stop();
    expect(clones[0]!.stopped).toBe(true);
    expect(context.closed).toBe(true);
    element.remove();
  });
});

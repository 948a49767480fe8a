// Measures the agent's voice for the visuals: every audio element that plays is
// tapped once (clones of its tracks into two analysers and a silent output),
// and each display frame writes the level and the spectrum into the voice
// store's live values.
import { setVoiceAmplitudeRaw, setVoiceSpectrumLive, SPECTRUM_BINS, voiceSpectrumRaw } from '../../stores/voice-store';
import { RETAP_EVENT } from './barge-in';

export interface AudioTapDeps {
  readonly makeContext?: () => AudioContext;
  readonly requestFrame?: (run: () => void) => number;
  readonly cancelFrame?: (handle: number) => void;
  readonly doc?: Document;
  /** While hushed the level is 0 and the spectrum not live. */
  readonly hushed?: () => boolean;
  readonly log?: (...line: unknown[]) => void;
}

export interface AudioTap {
  /** Taps an element now (once); a retap replaces its earlier tap. */
  tap(element: HTMLMediaElement, again?: boolean): void;
  /** Reads the analysers once, as a display frame does. */
  frame(): void;
  stop(): void;
}

type Capturable = HTMLMediaElement & { captureStream?: () => MediaStream; mozCaptureStream?: () => MediaStream };

/** The element's playing audio as a stream, and whether it came from captureStream. */
function streamOf(element: Capturable): { stream: MediaStream | null; captured: boolean } {
  const capture = element.captureStream ?? element.mozCaptureStream;
  if (capture) {
    try {
      return { stream: capture.call(element), captured: true };
    } catch {
      // a cross-origin source cannot be captured; the attached stream may still be there
    }
  }
  return { stream: element.srcObject instanceof MediaStream ? element.srcObject : null, captured: false };
}

export function startAudioTap(deps: AudioTapDeps = {}): AudioTap {
  const doc = deps.doc ?? document;
  const log = deps.log ?? console.log;
  const requestFrame = deps.requestFrame ?? ((run: () => void) => requestAnimationFrame(run));
  const cancelFrame = deps.cancelFrame ?? ((handle: number) => cancelAnimationFrame(handle));
  const context = (deps.makeContext ?? (() => new AudioContext()))();
  const level = context.createAnalyser();
  level.fftSize = 256;
  level.smoothingTimeConstant = 0;
  const spectrum = context.createAnalyser();
  spectrum.fftSize = SPECTRUM_BINS * 2;
  spectrum.smoothingTimeConstant = 0.75;
  const silent = context.createGain();
  silent.gain.value = 0;
  silent.connect(context.destination);
  const wave = new Uint8Array(level.fftSize);
  const bins = new Uint8Array(spectrum.frequencyBinCount);
  const taps = new Map<HTMLMediaElement, { source: MediaStreamAudioSourceNode; tracks: MediaStreamTrack[] }>();

  const untap = (element: HTMLMediaElement) => {
    const tapped = taps.get(element);
    if (!tapped) return;
    tapped.source.disconnect();
    for (const track of tapped.tracks) track.stop();
    taps.delete(element);
  };

  const tap = (element: HTMLMediaElement, again = false) => {
    if (taps.has(element) && !again) return;
    untap(element);
    const { stream, captured } = streamOf(element);
    const tracks = stream?.getAudioTracks().map((track) => track.clone()) ?? [];
    log(`[voice-audio] tap: captureStream=${captured} src=${element.currentSrc || 'stream'} tracks=${tracks.length}`);
    if (tracks.length === 0) return;
    const source = context.createMediaStreamSource(new MediaStream(tracks));
    source.connect(level);
    source.connect(spectrum);
    source.connect(silent);
    taps.set(element, { source, tracks });
  };

  const frame = () => {
    if (deps.hushed?.() || taps.size === 0) {
      setVoiceAmplitudeRaw(0);
      setVoiceSpectrumLive(false);
      return;
    }
    level.getByteTimeDomainData(wave);
    let peak = 0;
    for (const value of wave) peak = Math.max(peak, Math.abs(value - 128));
    setVoiceAmplitudeRaw(peak / 128);
    spectrum.getByteFrequencyData(bins);
    voiceSpectrumRaw.set(bins.subarray(0, SPECTRUM_BINS));
    setVoiceSpectrumLive(true);
  };

  const isMedia = (target: unknown): target is HTMLMediaElement => target instanceof HTMLMediaElement;
  const onPlaying = (event: Event) => {
    if (isMedia(event.target)) tap(event.target);
  };
  const onRetap = (event: Event) => {
    const element = (event as CustomEvent<unknown>).detail;
    if (isMedia(element)) tap(element, true);
  };
  doc.addEventListener('playing', onPlaying, true);
  doc.addEventListener(RETAP_EVENT, onRetap);
  const observer = new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) if (node instanceof HTMLAudioElement) tap(node);
    }
  });
  observer.observe(doc.documentElement, { childList: true, subtree: true });
  for (const element of doc.querySelectorAll('audio')) tap(element);

  let handle = requestFrame(function tick() {
    frame();
    handle = requestFrame(tick);
  });

  return {
    tap,
    frame,
    stop() {
      cancelFrame(handle);
      observer.disconnect();
      doc.removeEventListener('playing', onPlaying, true);
      doc.removeEventListener(RETAP_EVENT, onRetap);
      for (const element of [...taps.keys()]) untap(element);
      setVoiceAmplitudeRaw(0);
      setVoiceSpectrumLive(false);
      void context.close().catch(() => undefined);
    },
  };
}

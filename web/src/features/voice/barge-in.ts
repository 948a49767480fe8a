// Cutting the agent off when the user speaks over it: what it already said is
// drained at once, its voice is hushed while the user goes on, and the hush
// ends when the agent stops or after a bounded wait.
import type { Clock, TimerHandle } from '../../lib/clock';
import { pageStorage } from '../../lib/page/page-storage';
import { FLUSH_WINDOW_MS, HUSH_MAX_MS, HUSH_MS, HUSH_STEP_MS } from './voice-constants';

/** Announced for each drained element, so the audio tap attaches to it again. */
export const RETAP_EVENT = 'olvy:voice-retap';
export const BARGE_TRACE_KEY = 'VOICE_BARGE_TRACE';

export interface BargeInDeps {
  readonly clock: Clock;
  /** The agent's audio elements now. */
  readonly elements: () => readonly HTMLMediaElement[];
  readonly doc?: Document;
  readonly log?: (...line: unknown[]) => void;
}

export interface BargeIn {
  /** Who speaks now; `awake` is the voice store's. */
  update(user: boolean, agent: boolean, awake: boolean): void;
  /** While hushed the agent's audio is silent and the visuals show nothing. */
  readonly hushed: boolean;
  stop(): void;
}

type Release = 'server_stop' | 'timeout';

/** Live streams are re-attached and played from now; a buffered file jumps to its end. */
function drain(element: HTMLMediaElement, doc: Document): void {
  const stream = element.srcObject;
  if (stream) {
    element.pause();
    element.srcObject = null;
    element.srcObject = stream;
    void element.play()?.catch(() => undefined);
  } else if (Number.isFinite(element.duration)) {
    element.currentTime = element.duration;
  }
  doc.dispatchEvent(new CustomEvent(RETAP_EVENT, { detail: element }));
}

export function createBargeIn(deps: BargeInDeps): BargeIn {
  const { clock } = deps;
  const doc = deps.doc ?? document;
  const log = deps.log ?? console.log;
  const trace = (line: string) => {
    if (pageStorage.get(BARGE_TRACE_KEY) === '1') log(`[barge-trace] ${line}`);
  };
  let user = false;
  let agent = false;
  let drainedThisSpell = false;
  /** When the user last started speaking over the agent. */
  let onset: number | null = null;
  let hushStart: number | null = null;
  let check: TimerHandle | null = null;
  let flushUntil: number | null = null;

  const setVolume = (volume: number) => {
    for (const element of deps.elements()) element.volume = volume;
  };
  const drainAll = (why: string) => {
    const elements = deps.elements();
    for (const element of elements) drain(element, doc);
    if (onset !== null)
      trace(`client flush ${why} drained=${elements.length} onset_to_flush_ms=${clock.now() - onset}`);
    return elements.length;
  };
  // Elements that start playing during a hush start silent.
  const onPlaying = (event: Event) => {
    if (hushStart !== null && deps.elements().includes(event.target as HTMLMediaElement)) {
      (event.target as HTMLMediaElement).volume = 0;
    }
  };
  doc.addEventListener('playing', onPlaying, true);

  const release = (reason: Release) => {
    if (hushStart === null) return;
    if (check !== null) clock.clearTimeout(check);
    check = null;
    trace(`client hush release reason=${reason} held_ms=${clock.now() - hushStart}`);
    hushStart = null;
    if (reason === 'server_stop') drainAll('server_stop');
    else flushUntil = clock.now() + FLUSH_WINDOW_MS;
    setVolume(1);
  };
  const checkHush = () => {
    check = null;
    if (hushStart === null) return;
    if (!agent) release('server_stop');
    else if (user && clock.now() - hushStart < HUSH_MAX_MS) check = clock.setTimeout(checkHush, HUSH_STEP_MS);
    else release('timeout');
  };

  return {
    update(userNow, agentNow, awake) {
      const agentStopped = agent && !agentNow;
      user = userNow;
      agent = agentNow;
      if (!user) drainedThisSpell = false;
      if (agentStopped) {
        release('server_stop');
        if (flushUntil !== null && clock.now() <= flushUntil) drainAll('late');
        flushUntil = null;
      }
      if (!awake || !user || !agent) return;
      if (!drainedThisSpell) {
        drainedThisSpell = true;
        onset = clock.now();
        log(`[voice] barge-in fast-flush — drained ${drainAll('fast')} agent audio element(s)`);
      }
      if (hushStart === null) {
        hushStart = clock.now();
        setVolume(0);
        trace(`client hush start at=${hushStart}`);
        check = clock.setTimeout(checkHush, HUSH_MS);
      }
    },
    get hushed() {
      return hushStart !== null;
    },
    stop() {
      if (check !== null) clock.clearTimeout(check);
      check = null;
      if (hushStart !== null) setVolume(1);
      hushStart = null;
      doc.removeEventListener('playing', onPlaying, true);
    },
  };
}

// Shows a streamed reply at a steady typing pace instead of in the bursts the
// cloud sends it in: 42 characters a second, up to four times that while a
// backlog waits, faster again once the reply has ended, with the newest
// character fading in.

export const BASE_CPS = 42;
export const START_DELAY_MS = 90;
/** A backlog this long or longer gets the full speed-up. */
export const BACKLOG_FOR_FULL_SPEED = 90;
const SPEED_UP = 3;
export const FINISHING_CPS = 3.5 * BASE_CPS;

export interface FrameSeam {
  now(): number;
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export interface RevealSink {
  showText(slug: string, text: string): void;
  /** Opacity of the last shown character. */
  showLeadingOpacity(opacity: number): void;
}

interface Reveal {
  target: string;
  position: number;
  lastFrame: number;
  started: boolean;
  firstToken: number;
  finishing: boolean;
  onFinished: (() => void) | null;
  frame: number | null;
}

export interface RevealPacer {
  setRevealTarget(text: string, slug: string): void;
  finishReveal(text: string, slug: string, onFinished: () => void): void;
  flushReveal(slug: string): void;
  resetReveal(slug: string): void;
  resetAll(): void;
}

export function createRevealPacer(frames: FrameSeam, sink: RevealSink): RevealPacer {
  const reveals = new Map<string, Reveal>();

  const request = (slug: string, reveal: Reveal) => {
    reveal.frame ??= frames.request(() => {
      reveal.frame = null;
      step(slug);
    });
  };

  function resetReveal(slug: string) {
    const reveal = reveals.get(slug);
    if (reveal?.frame != null) frames.cancel(reveal.frame);
    reveals.delete(slug);
  }

  function step(slug: string) {
    const reveal = reveals.get(slug);
    if (!reveal || reveal.target === '') return;
    const now = frames.now();
    if (!reveal.started) {
      if (now < reveal.firstToken + START_DELAY_MS) {
        request(slug, reveal);
        return;
      }
      reveal.started = true;
      reveal.lastFrame = now;
    }
    const elapsed = (now - reveal.lastFrame) / 1000;
    reveal.lastFrame = now;
    const length = reveal.target.length;
    const backlog = length - reveal.position;
    const speed = reveal.finishing
      ? FINISHING_CPS
      : BASE_CPS + BASE_CPS * SPEED_UP * Math.min(backlog / BACKLOG_FOR_FULL_SPEED, 1);
    reveal.position = Math.min(reveal.position + speed * elapsed, length);
    const whole = Math.floor(reveal.position);
    if (whole < length) {
      sink.showText(slug, reveal.target.slice(0, whole + 1));
      sink.showLeadingOpacity(reveal.position - whole);
    } else {
      sink.showText(slug, reveal.target);
      sink.showLeadingOpacity(1);
      if (reveal.finishing) {
        const done = reveal.onFinished;
        resetReveal(slug);
        done?.();
        return;
      }
    }
    request(slug, reveal);
  }

  function fresh(): Reveal {
    return {
      target: '',
      position: 0,
      lastFrame: 0,
      started: false,
      firstToken: 0,
      finishing: false,
      onFinished: null,
      frame: null,
    };
  }

  return {
    setRevealTarget(text, slug) {
      const reveal = reveals.get(slug) ?? fresh();
      reveals.set(slug, reveal);
      if (reveal.target === '') {
        reveal.firstToken = frames.now();
        reveal.lastFrame = reveal.firstToken;
        reveal.started = false;
      }
      reveal.target = text;
      request(slug, reveal);
    },

    finishReveal(text, slug, onFinished) {
      const reveal = reveals.get(slug);
      if (!reveal || !reveal.started || reveal.position >= text.length - 1) {
        resetReveal(slug);
        onFinished();
        return;
      }
      reveal.target = text;
      reveal.finishing = true;
      reveal.onFinished = onFinished;
      request(slug, reveal);
    },

    flushReveal(slug) {
      const reveal = reveals.get(slug);
      if (!reveal) return;
      const done = reveal.onFinished;
      if (done) {
        resetReveal(slug);
        done();
      } else if (reveal.target !== '') {
        // What was shown stays until a new reply or the filing replaces it.
        resetReveal(slug);
      }
    },

    resetReveal,
    resetAll() {
      for (const slug of [...reveals.keys()]) resetReveal(slug);
    },
  };
}

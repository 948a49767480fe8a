import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { drawGlyph, type GlyphContext } from './draw-glyph';
import { GLYPH_STATES, SPOKEN_LABELS, tunedParams } from './glyph-tuning';
import { StageGlyph, STILL_TIME } from './stage-glyph';
import { StageInkFilters } from './stage-ink-filters';

interface Disc {
  x: number;
  y: number;
  r: number;
  style: string;
}

/** A 2D context that keeps what was drawn: discs (an arc then a fill) and cleared frames. */
class RecordingContext implements GlyphContext {
  fillStyle: string | CanvasGradient | CanvasPattern = '';
  strokeStyle: string | CanvasGradient | CanvasPattern = '';
  lineWidth = 1;
  frames = 0;
  discs: Disc[] = [];
  lines = 0;
  private arcAt: Omit<Disc, 'style'> | null = null;
  clearRect() {
    this.frames += 1;
    this.discs = [];
    this.lines = 0;
  }
  beginPath() {
    this.arcAt = null;
  }
  arc(x: number, y: number, r: number) {
    this.arcAt = { x, y, r };
  }
  fill() {
    if (this.arcAt) this.discs.push({ ...this.arcAt, style: String(this.fillStyle) });
  }
  moveTo() {}
  lineTo() {}
  stroke() {
    this.lines += 1;
  }
}

const inside = (d: Disc, px: number) => d.r > 0 && d.x >= 0 && d.x <= px && d.y >= 0 && d.y <= px;

describe('drawing', () => {
  it.each(GLYPH_STATES.flatMap((state) => [64, 20].map((size) => [state, size] as const)))(
    '%s at %i px draws discs inside the canvas',
    (state, size) => {
      const context = new RecordingContext();
      drawGlyph(context, state, size, 2, STILL_TIME, true);
      const px = size * 2;
      expect(context.discs.filter((d) => inside(d, px)).length).toBeGreaterThan(0);
      expect(context.discs.every((d) => inside(d, px))).toBe(true);
    },
  );

  it('draws ink light on a dark theme and dark on a light one', () => {
    const grey = (dark: boolean) => {
      const context = new RecordingContext();
      drawGlyph(context, 'working', 64, 1, STILL_TIME, dark);
      return context.discs.map((d) => Number(/rgba\((\d+)/.exec(d.style)![1]));
    };
    const [dark, light] = [grey(true), grey(false)];
    expect(dark.every((g, i) => Math.abs(g + light[i]! - 255) <= 1)).toBe(true);
    expect(Math.max(...dark)).toBeGreaterThan(200);
  });

  it('moves with time', () => {
    const at = (time: number) => {
      const context = new RecordingContext();
      drawGlyph(context, 'searching', 64, 1, time, true);
      return context.discs.map((d) => `${d.x.toFixed(2)},${d.y.toFixed(2)}`).join(' ');
    };
    expect(at(0.6)).not.toBe(at(1.6));
  });
});

describe('the glyph view', () => {
  let context: RecordingContext;
  let frames: Map<number, FrameRequestCallback>;
  let reduced: boolean;
  let nextFrame: number;

  const runFrame = (now: number) => {
    const due = [...frames.entries()];
    frames.clear();
    act(() => due.forEach(([, callback]) => callback(now)));
  };
  const setHidden = (hidden: boolean) => {
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
  };

  beforeEach(() => {
    context = new RecordingContext();
    frames = new Map();
    reduced = false;
    nextFrame = 1;
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
      () => context as unknown as CanvasRenderingContext2D,
    );
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      frames.set(nextFrame, callback);
      return nextFrame++;
    });
    vi.stubGlobal('cancelAnimationFrame', (id: number) => void frames.delete(id));
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: query.includes('reduced-motion') ? reduced : true,
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    Object.defineProperty(document, 'hidden', { value: false, configurable: true });
  });

  it.each([
    [1, 64, 64],
    [1.5, 20, 30],
    [3, 64, 128],
  ])('at a pixel ratio of %s a %i px glyph is %i canvas pixels square', (ratio, size, pixels) => {
    vi.stubGlobal('devicePixelRatio', ratio);
    render(<StageGlyph size={size} />);
    const canvas = screen.getByRole('img') as HTMLCanvasElement;
    expect([canvas.width, canvas.height]).toEqual([pixels, pixels]);
    expect(canvas.style.width).toBe(`${size}px`);
  });

  it('draws every frame while shown', () => {
    render(<StageGlyph state="weaving" />);
    expect(frames.size).toBe(1);
    runFrame(1_000);
    runFrame(1_016);
    expect(context.frames).toBe(2);
    expect(frames.size).toBe(1);
  });

  it('draws one frame and schedules none under reduced motion', () => {
    reduced = true;
    render(<StageGlyph state="shaping" />);
    expect(context.frames).toBe(1);
    expect(frames.size).toBe(0);
  });

  it('schedules no more frames while the document is hidden, and goes on when it is shown', () => {
    render(<StageGlyph />);
    runFrame(1_000);
    setHidden(true);
    expect(frames.size).toBe(0);
    const drawn = context.frames;
    runFrame(2_000);
    expect(context.frames).toBe(drawn);
    setHidden(false);
    expect(frames.size).toBe(1);
  });

  it('stops while off screen and goes on when back in view', () => {
    let report: (visible: boolean) => void = () => {};
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(callback: (entries: Array<{ isIntersecting: boolean }>) => void) {
          report = (visible) => callback([{ isIntersecting: visible }]);
        }
        observe() {}
        disconnect() {}
      },
    );
    render(<StageGlyph />);
    expect(frames.size).toBe(1);
    act(() => report(false));
    expect(frames.size).toBe(0);
    act(() => report(true));
    expect(frames.size).toBe(1);
  });

  it('holds still when paused', () => {
    render(<StageGlyph paused />);
    expect(context.frames).toBe(1);
    expect(frames.size).toBe(0);
  });

  it('says what the state is doing, unless given its own words', () => {
    render(
      <>
        <StageGlyph state="breathing" />
        <StageGlyph state="composing" label="Decide" />
      </>,
    );
    expect(screen.getAllByRole('img').map((e) => e.getAttribute('aria-label'))).toEqual(['Thinking…', 'Decide']);
    expect(SPOKEN_LABELS.shaping).toBe('Shaping…');
  });

  it('takes its theme from the nearest element that names one, and follows its changes', async () => {
    reduced = true;
    const styles = () => context.discs.map((d) => d.style).join();
    const reference = (dark: boolean) => {
      const probe = new RecordingContext();
      drawGlyph(probe, 'working', 64, 1, STILL_TIME, dark);
      return probe.discs.map((d) => d.style).join();
    };
    vi.stubGlobal('devicePixelRatio', 1);
    const { container } = render(
      <div data-theme="light">
        <div className="dark">
          <StageGlyph theme="auto" />
        </div>
      </div>,
    );
    expect(styles()).toBe(reference(true));
    const inner = container.querySelector('.dark')!;
    await act(async () => void inner.classList.replace('dark', 'plain'));
    expect(styles()).toBe(reference(false));
  });
});

describe('tuning', () => {
  it('has its own parameters at 64 and 20 px, made once per state and size', () => {
    const large = tunedParams('working', 64);
    expect([large.speed, large.count, large.size]).toEqual([1.885, 1, 1]);
    const small = tunedParams('working', 20);
    expect([small.speed, small.count, small.size]).toEqual([3.9, 0.238, 2.4]);
    expect(tunedParams('working', 64)).toBe(large);
    const between = tunedParams('working', 42);
    expect(between.speed).toBeGreaterThan(1.885);
    expect(between.speed).toBeLessThan(3.9);
  });
});

describe('stage ink filters', () => {
  it('has one colour matrix per stage, scaling red, green and blue by its colour', () => {
    const { container } = render(<StageInkFilters />);
    const decide = container.querySelector('filter#olvy-stage-ink-decide feColorMatrix');
    const values = decide?.getAttribute('values')?.split(' ').map(Number) ?? [];
    expect(values.filter((_, i) => [0, 6, 12, 18].includes(i)).map((v) => v.toFixed(3))).toEqual([
      '1.000',
      '0.427',
      '0.000',
      '1.000',
    ]);
    expect(container.querySelectorAll('filter')).toHaveLength(6);
  });
});

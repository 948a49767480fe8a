// The animated dotted-sphere glyph of a work stage. It draws every display
// frame while it can be seen (on screen, page shown, its layer on top), once
// when the user prefers reduced motion, and reads the theme around it when
// told "auto".
import { useEffect, useRef, useState, type RefObject } from 'react';
import { REDUCED_MOTION, useMediaQuery } from '../../lib/page/media-query';
import { useSeen } from '../../lib/page/on-screen';
import type { GlyphState } from '../../lib/work-stages/process-stages';
import { drawGlyph, pixelRatio } from './draw-glyph';
import { SPOKEN_LABELS, tunedParams } from './glyph-tuning';

export type GlyphTheme = 'auto' | 'dark' | 'light';

export interface StageGlyphProps {
  readonly state?: GlyphState;
  /** CSS pixels; the canvas is square. */
  readonly size?: number;
  readonly theme?: GlyphTheme;
  /** Multiplies the mode's own speed. */
  readonly speed?: number;
  /** Holds the frame shown. */
  readonly paused?: boolean;
  /** What a screen reader says; the state's own words when absent. */
  readonly label?: string;
  readonly className?: string;
}

/** The frame drawn when nothing moves. */
export const STILL_TIME = 0.6;

const DARK_SCHEME = '(prefers-color-scheme: dark)';

/** "dark" or "light" from the nearest element that says, else null. */
function enclosingTheme(element: Element | null): 'dark' | 'light' | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const data = node.getAttribute('data-theme');
    if (data === 'dark' || data === 'light') return data;
    if (node.classList.contains('dark')) return 'dark';
    if (node.classList.contains('light')) return 'light';
  }
  return null;
}

function useDarkTheme(theme: GlyphTheme, canvas: RefObject<HTMLCanvasElement | null>): boolean {
  const systemDark = useMediaQuery(DARK_SCHEME, true);
  const [enclosing, setEnclosing] = useState<'dark' | 'light' | null>(null);
  useEffect(() => {
    if (theme !== 'auto' || !canvas.current) return;
    const read = () => setEnclosing(enclosingTheme(canvas.current));
    read();
    if (typeof MutationObserver === 'undefined') return;
    const observer = new MutationObserver(read);
    for (let node = canvas.current.parentElement; node; node = node.parentElement) {
      observer.observe(node, { attributes: true, attributeFilter: ['data-theme', 'class'] });
    }
    return () => observer.disconnect();
  }, [theme, canvas]);
  if (theme !== 'auto') return theme === 'dark';
  return (enclosing ?? (systemDark ? 'dark' : 'light')) === 'dark';
}

export function StageGlyph({
  state = 'working',
  size = 64,
  theme = 'auto',
  speed = 1,
  paused = false,
  label,
  className,
}: StageGlyphProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const dark = useDarkTheme(theme, canvas);
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  const seen = useSeen(canvas);
  const ratio = pixelRatio(window.devicePixelRatio);
  // Time shown so far, kept across restarts so a resumed glyph goes on where it stopped.
  const shownTime = useRef(STILL_TIME);

  useEffect(() => {
    const context = canvas.current?.getContext('2d');
    if (!context) return;
    const draw = (time: number) => drawGlyph(context, state, size, ratio, time, dark);
    if (reduced) {
      draw(STILL_TIME);
      return;
    }
    if (paused || !seen) {
      draw(shownTime.current);
      return;
    }
    const rate = tunedParams(state, size).speed * speed;
    const from = shownTime.current;
    let started: number | null = null;
    let frame = 0;
    const tick = (now: number) => {
      started ??= now;
      shownTime.current = from + ((now - started) / 1000) * rate;
      draw(shownTime.current);
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [state, size, ratio, dark, reduced, paused, seen, speed]);

  return (
    <canvas
      ref={canvas}
      className={className}
      role="img"
      aria-label={label ?? SPOKEN_LABELS[state]}
      width={size * ratio}
      height={size * ratio}
      style={{ width: size, height: size }}
    />
  );
}

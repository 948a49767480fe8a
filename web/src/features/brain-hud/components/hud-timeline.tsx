// "When": the memories' arrival histogram with a draggable window over it,
// the span it shows and the preset windows. Every change of the window goes
// through the shared fraction mapping, so a full-width window is all time.
import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import { fonts, palette, withAlpha } from '../../../lib/kit';
import { fractionsToRange, isAllTime, presetRange, rangeToFractions } from '../../../lib/memory/filters';
import { timeRangePresets, type TimePreset, type TimeRange, type Timeline } from '../../../lib/memory/model';
import { barHeight, formatStamp, TIMELINE_HEIGHT } from '../lib/hud-model';

const BUCKETS = 28;
const STEP = 1 / BUCKETS;
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export interface HudTimelineProps {
  readonly timeline: Timeline | null;
  readonly range: TimeRange;
  readonly onRange: (range: TimeRange) => void;
  readonly now: () => number;
  readonly reducedMotion: boolean;
}

type Grip = 'from' | 'to' | 'band';

export function HudTimeline({ timeline, range, onRange, now, reducedMotion }: HudTimelineProps) {
  const strip = useRef<HTMLDivElement>(null);
  const drag = useRef<{ grip: Grip; startX: number; a: number; b: number } | null>(null);
  const { a, b } = timeline ? rangeToFractions(range, timeline) : { a: 0, b: 1 };
  const set = (nextA: number, nextB: number) => {
    if (timeline) onRange(fractionsToRange(nextA, nextB, timeline));
  };
  const fractionAt = (clientX: number) => {
    const box = strip.current?.getBoundingClientRect();
    return box && box.width > 0 ? clamp01((clientX - box.left) / box.width) : 0;
  };
  const onDown = (event: PointerEvent<HTMLElement>) => {
    const grip = event.currentTarget.dataset.grip as Grip | undefined;
    if (!timeline || grip === undefined) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { grip, startX: fractionAt(event.clientX), a, b };
  };
  const onMove = (event: PointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d) return;
    const x = fractionAt(event.clientX);
    if (d.grip === 'from') set(Math.min(x, d.b), d.b);
    else if (d.grip === 'to') set(d.a, Math.max(x, d.a));
    else {
      // The band keeps its width and stops at either end.
      const shift = Math.min(1 - d.b, Math.max(-d.a, x - d.startX));
      set(d.a + shift, d.b + shift);
    }
  };
  const onUp = () => {
    drag.current = null;
  };
  const onKey = (grip: 'from' | 'to') => (event: KeyboardEvent<HTMLElement>) => {
    const delta =
      event.key === 'ArrowRight' || event.key === 'ArrowUp'
        ? STEP
        : event.key === 'ArrowLeft' || event.key === 'ArrowDown'
          ? -STEP
          : 0;
    if (delta === 0 || !timeline) return;
    event.preventDefault();
    if (grip === 'from') set(Math.min(clamp01(a + delta), b), b);
    else set(a, Math.max(clamp01(b + delta), a));
  };

  const span = timeline ? timeline.end - timeline.start : 0;
  const stamp = (t: number) => formatStamp(t, span);
  const bucketStart = (i: number) => (timeline ? timeline.start + (i / BUCKETS) * span : 0);
  const checked: TimePreset | undefined = isAllTime(range) ? 'all' : range.preset;

  return (
    <div className="flex flex-col gap-2">
      <div
        ref={strip}
        role="group"
        aria-label="Show memories from"
        className="relative flex items-end gap-px"
        style={{ height: TIMELINE_HEIGHT + 12, paddingTop: 6, paddingBottom: 6 }}
        onPointerMove={onMove}
        onPointerUp={onUp}
        onPointerCancel={onUp}
      >
        {timeline && (
          <div
            aria-hidden="true"
            data-testid="timeline-band"
            className="absolute cursor-grab"
            style={{
              left: `${a * 100}%`,
              width: `${(b - a) * 100}%`,
              top: 0,
              bottom: 0,
              background: withAlpha(palette.brainBlue, 0.1),
              borderTop: `1px solid ${withAlpha(palette.brainBlue, 0.35)}`,
              borderBottom: `1px solid ${withAlpha(palette.brainBlue, 0.35)}`,
            }}
            data-grip="band"
            onPointerDown={onDown}
          />
        )}
        {timeline
          ? timeline.buckets.map((count, i) => {
              const centre = (i + 0.5) / BUCKETS;
              const inside = centre >= a && centre <= b;
              const empty = count === 0;
              const colour = inside
                ? withAlpha(palette.brainBlue, empty ? 0.22 : 1)
                : `rgba(255,255,255,${empty ? 0.08 : 0.16})`;
              return (
                <button
                  key={i}
                  type="button"
                  aria-label={`${count} landed around ${stamp(bucketStart(i))}`}
                  className="relative min-w-0 flex-1 rounded-[1px]"
                  style={{
                    height: barHeight(count, timeline.max),
                    background: colour,
                    boxShadow: inside && !empty ? `0 0 6px ${withAlpha(palette.brainBlue, 0.6)}` : 'none',
                    transition: reducedMotion ? 'none' : 'background-color 160ms ease, box-shadow 160ms ease',
                  }}
                  onClick={() => set(i / BUCKETS, (i + 1) / BUCKETS)}
                />
              );
            })
          : Array.from({ length: BUCKETS }, (_, i) => (
              <span
                key={i}
                aria-hidden="true"
                className="min-w-0 flex-1 rounded-[1px]"
                style={{ height: 2, background: 'rgba(255,255,255,0.08)' }}
              />
            ))}
        {timeline &&
          (['from', 'to'] as const).map((grip) => {
            const at = grip === 'from' ? a : b;
            return (
              <div
                key={grip}
                role="slider"
                tabIndex={0}
                aria-label={grip === 'from' ? 'From' : 'To'}
                aria-valuemin={0}
                aria-valuemax={BUCKETS}
                aria-valuenow={Math.round(at * BUCKETS)}
                aria-valuetext={stamp(timeline.start + at * span)}
                className="absolute top-0 bottom-0 z-10 w-2 -translate-x-1/2 cursor-ew-resize rounded-sm outline-none focus-visible:[outline:1.5px_solid_var(--brain-focus)]"
                style={{ left: `${at * 100}%` }}
                data-grip={grip}
                onPointerDown={onDown}
                onKeyDown={onKey(grip)}
              >
                <span
                  className="absolute top-1 bottom-1 left-1/2 w-[2px] -translate-x-1/2 rounded-full"
                  style={{ background: palette.brainBlue }}
                />
              </div>
            );
          })}
      </div>
      <div className="flex items-center justify-between gap-2">
        <span className="truncate text-[11px]" style={{ fontFamily: fonts.mono, color: palette.secondary }}>
          {timeline ? spanText(range, timeline, stamp) : '—'}
        </span>
        <div role="radiogroup" aria-label="Time window" className="flex shrink-0 gap-0.5">
          {timeRangePresets.map((preset) => (
            <button
              key={preset.id}
              type="button"
              role="radio"
              aria-checked={checked === preset.id}
              aria-label={preset.label}
              className="rounded-md px-1.5 py-0.5 text-[11px] transition-colors hover:bg-white/10"
              style={{
                fontFamily: preset.mono ? fonts.mono : fonts.sans,
                color: checked === preset.id ? palette.heading : palette.muted,
                background: checked === preset.id ? withAlpha(palette.brainBlue, 0.18) : undefined,
              }}
              onClick={() => onRange(presetRange(preset.id, now()))}
            >
              {preset.short}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

function spanText(range: TimeRange, timeline: Timeline, stamp: (t: number) => string): string {
  const from = Math.max(range.from ?? timeline.start, timeline.start);
  const to = Math.min(range.to ?? timeline.end, timeline.end);
  return `${stamp(from)} – ${stamp(to)}`;
}

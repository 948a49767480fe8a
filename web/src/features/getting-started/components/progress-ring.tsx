// The checklist's progress ring: one arc per step, the done ones in the accent
// with an orange glow, and the done count over the total in the middle.
import { fonts, palette } from '../../../lib/kit';
import { ringArcs } from '../hooks/checklist-rules';

function arcPath(cx: number, r: number, start: number, sweep: number): string {
  const rad = (deg: number) => (deg * Math.PI) / 180;
  const x1 = cx + r * Math.cos(rad(start));
  const y1 = cx + r * Math.sin(rad(start));
  const x2 = cx + r * Math.cos(rad(start + sweep));
  const y2 = cx + r * Math.sin(rad(start + sweep));
  return `M ${x1} ${y1} A ${r} ${r} 0 ${sweep > 180 ? 1 : 0} 1 ${x2} ${y2}`;
}

export function ProgressRing({ total, done, size }: { total: number; done: number; size: 'large' | 'small' }) {
  const px = size === 'large' ? 52 : 24;
  const stroke = size === 'large' ? 3 : 2.5;
  const r = (px - stroke) / 2;
  return (
    <span className="relative inline-flex shrink-0 items-center justify-center" style={{ width: px, height: px }}>
      <svg width={px} height={px} aria-hidden>
        {ringArcs(total, done).map((arc) => (
          <path
            key={arc.start}
            data-arc={arc.done ? 'done' : 'open'}
            d={arcPath(px / 2, r, arc.start, arc.sweep)}
            fill="none"
            strokeLinecap="round"
            strokeWidth={stroke}
            stroke={arc.done ? palette.accent : 'rgba(255,255,255,0.12)'}
            style={arc.done ? { filter: 'drop-shadow(0 0 3px rgba(255,109,0,0.6))' } : undefined}
          />
        ))}
      </svg>
      <span
        className="absolute"
        style={{
          fontFamily: fonts.mono,
          fontSize: px >= 48 ? 13 : 7.5,
          fontWeight: 700,
          color: palette.heading,
          fontVariantNumeric: 'tabular-nums',
        }}
      >
        {done}/{total}
      </span>
    </span>
  );
}

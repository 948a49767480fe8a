// The arrivals card over the brain: the files of the running or last batch
// and how each is getting on, with a retry for the ones that did not arrive.
import { palette, springPanel, enterFrom, enterTo, useSpringValues, withAlpha } from '../../../lib/kit';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import {
  arrivalsCount,
  arrivalsEyebrow,
  foldArrivals,
  foldedLine,
  type EyebrowTone,
} from '../../../lib/memory/uploads/batch';
import { useBrainUploadStore } from '../../../stores/brain-upload-store';
import { ArrivalRow } from './arrival-row';

const EYEBROW_COLOURS: Record<EyebrowTone, string> = {
  brain: palette.brainBlue,
  violet: palette.brainViolet,
  red: palette.red,
};

const pose = (from: typeof enterFrom) => ({ opacity: from.opacity ?? 1, scale: from.scale ?? 1, y: from.y ?? 0 });

function ArrivalsCard({ reduced }: { readonly reduced: boolean }) {
  const batch = useBrainUploadStore((state) => state.batch);
  const items = useBrainUploadStore((state) => state.items);
  const shown = useSpringValues(pose(enterTo), springPanel, { from: pose(enterFrom), reduced });
  const eyebrow = arrivalsEyebrow(batch);
  const { rows, folded } = foldArrivals(items);
  const line = foldedLine(folded);
  const button = 'rounded-md px-2 py-0.5 text-[11px] transition-colors hover:bg-white/10';
  return (
    <section
      aria-label="Files arriving in the brain"
      className="pointer-events-auto absolute flex w-[340px] flex-col gap-2.5 rounded-2xl p-3.5"
      style={{
        bottom: 184,
        left: 'calc((100% - var(--dock-inset, 0px)) / 2)',
        transform: `translateX(-50%) translateY(${shown.y}px) scale(${shown.scale})`,
        opacity: shown.opacity,
        background: `linear-gradient(160deg, ${withAlpha(palette.brainViolet, 0.16)}, rgba(12,10,20,0.78))`,
        border: `1px solid ${withAlpha(palette.brainViolet, 0.28)}`,
        boxShadow: `0 12px 40px rgba(0,0,0,0.45), inset 0 1px 0 ${withAlpha(palette.brainViolet, 0.18)}`,
        backdropFilter: 'blur(16px)',
      }}
    >
      <header className="flex items-center gap-2">
        {eyebrow && (
          <span
            className="text-[10px] font-semibold tracking-[0.14em] uppercase"
            style={{ color: EYEBROW_COLOURS[eyebrow.tone] }}
          >
            {eyebrow.text}
          </span>
        )}
        <span className="text-[11px] tabular-nums" style={{ color: palette.secondary }}>
          {arrivalsCount(batch)}
        </span>
        <span className="flex-1" />
        {batch.phase !== 'busy' && batch.failed > 0 && (
          <button
            type="button"
            className={button}
            style={{ color: palette.heading }}
            onClick={() => void useBrainUploadStore.getState().retryFailed()}
          >
            Try again
          </button>
        )}
        <button
          type="button"
          className={button}
          style={{ color: palette.secondary }}
          onClick={() => useBrainUploadStore.getState().dismiss()}
        >
          Hide
        </button>
      </header>
      <ul aria-label="Files" className="flex flex-col gap-2">
        {rows.map((item) => (
          <ArrivalRow key={item.id} item={item} reduced={reduced} />
        ))}
      </ul>
      {line && (
        <p className="text-[11px]" style={{ color: palette.muted }}>
          {line}
        </p>
      )}
    </section>
  );
}

/** Drawn in the brain's layer; `hidden` while another surface covers the world. */
export function BrainUploadArrivals({ hidden = false }: { readonly hidden?: boolean }) {
  const visible = useBrainUploadStore((state) => state.visible);
  const any = useBrainUploadStore((state) => state.items.length > 0);
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  if (hidden || !visible || !any) return null;
  return <ArrivalsCard reduced={reduced} />;
}

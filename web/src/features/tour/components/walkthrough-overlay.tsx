// The guided tour over the whole window: a spotlight on each marked element in
// turn, with a card that says what it is. Clicks outside the card do nothing,
// so the tour cannot be left half-way by a stray press.
import { Check, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette, shadows, surfaces } from '../../../lib/kit';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { useWalkthroughStore } from '../../../stores/walkthrough-store';
import { useSpringBox } from '../hooks/use-spring-box';
import {
  anchorOf,
  buildTourSteps,
  cardPlacement,
  FINALE_COPY,
  NO_STOPS_COPY,
  spotlightBox,
  TOUR_CARD_WIDTH,
  type Box,
  type TourStep,
} from '../hooks/tour-steps';

/** The page settles (a view switch, a drawer sliding) before the stop is measured. */
export const TOUR_MEASURE_DELAY_MS = 260;
const DIM = 'rgba(0,0,0,0.72)';

export interface WalkthroughOverlayProps {
  readonly navigate: (view: string) => void;
  /** The shell's views: a stop with one of these ids switches to it. */
  readonly viewIds: ReadonlySet<string>;
  readonly clock?: Clock;
}

interface Measured {
  readonly step: number;
  readonly box: Box | null;
}

export function WalkthroughOverlay({ navigate, viewIds, clock = systemClock }: WalkthroughOverlayProps) {
  const active = useWalkthroughStore((state) => state.active);
  const stepIndex = useWalkthroughStore((state) => state.stepIndex);
  const [steps, setSteps] = useState<readonly TourStep[]>([]);
  const [measured, setMeasured] = useState<Measured | null>(null);
  const reducedMotion = useMediaQuery(REDUCED_MOTION, false);

  // The stops are read afresh each time the tour starts.
  useEffect(() => {
    const build = () => {
      const built = buildTourSteps(viewIds);
      setSteps(built);
      setMeasured(null);
      useWalkthroughStore.getState().setTotal(built.length + 1);
    };
    if (useWalkthroughStore.getState().active) build();
    return useWalkthroughStore.subscribe((state, previous) => {
      if (state.active && !previous.active) build();
    });
  }, [viewIds]);

  const step = active && stepIndex < steps.length ? steps[stepIndex] : undefined;
  const stepId = step?.id ?? null;
  const navigates = step?.navigate ?? false;

  useEffect(() => {
    if (!active) return;
    if (stepId !== null && navigates) navigate(stepId);
    const measure = () =>
      setMeasured({ step: stepIndex, box: stepId === null ? null : spotlightBox(anchorOf(stepId)) });
    const timer = clock.setTimeout(measure, TOUR_MEASURE_DELAY_MS);
    window.addEventListener('resize', measure);
    return () => {
      clock.clearTimeout(timer);
      window.removeEventListener('resize', measure);
    };
  }, [active, stepIndex, stepId, navigates, navigate, clock]);

  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      const tour = useWalkthroughStore.getState();
      const action = { Escape: tour.skip, ArrowRight: tour.next, Enter: tour.next, ArrowLeft: tour.back }[event.key];
      if (!action) return;
      // Enter on a focused button would press it too: one step per key.
      event.preventDefault();
      event.stopPropagation();
      action();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [active]);

  const current = measured !== null && measured.step === stepIndex ? measured : null;
  const spotlight = useSpringBox(current?.box ?? null, reducedMotion);

  if (!active) return null;
  const finale = stepIndex >= steps.length;
  return (
    <div data-walkthrough-overlay className="fixed inset-0" style={{ zIndex: 90 }}>
      {spotlight && !finale ? (
        <div
          data-spotlight
          aria-hidden
          className="pointer-events-none fixed"
          style={{
            left: spotlight.left,
            top: spotlight.top,
            width: spotlight.width,
            height: spotlight.height,
            borderRadius: 12,
            boxShadow: `0 0 0 1px ${palette.accent}, 0 0 18px ${palette.accent}, 0 0 0 100vmax ${DIM}`,
          }}
        />
      ) : (
        <div aria-hidden className="fixed inset-0" style={{ background: DIM }} />
      )}
      <button
        type="button"
        aria-label="Skip the tour"
        onClick={() => useWalkthroughStore.getState().skip()}
        className="fixed rounded-full px-3 py-1.5"
        style={{
          top: 14,
          right: 16,
          fontSize: 12,
          color: palette.secondary,
          border: `1px solid ${palette.border}`,
          background: surfaces.panel.background,
        }}
      >
        Skip tour
      </button>
      {current && (
        <TourCard
          key={stepIndex}
          steps={steps}
          stepIndex={stepIndex}
          box={finale ? null : current.box}
          reducedMotion={reducedMotion}
        />
      )}
    </div>
  );
}

function TourCard({
  steps,
  stepIndex,
  box,
  reducedMotion,
}: {
  steps: readonly TourStep[];
  stepIndex: number;
  box: Box | null;
  reducedMotion: boolean;
}) {
  const tour = useWalkthroughStore.getState();
  const finale = stepIndex >= steps.length;
  const total = steps.length + 1;
  const copy = finale ? (steps.length === 0 ? NO_STOPS_COPY : FINALE_COPY) : steps[stepIndex]!.copy;
  const place = cardPlacement(box, { width: window.innerWidth, height: window.innerHeight });
  const main = finale ? 'Finish' : stepIndex === steps.length - 1 ? 'Wrap up' : 'Next';
  const shownDot = Math.min(stepIndex, total - 1);
  const close = () => tour.skip();
  const card = (
    <div
      role="dialog"
      aria-label={copy.title}
      className="overlay-rise pointer-events-auto flex flex-col gap-3 rounded-xl p-4"
      style={{
        width: TOUR_CARD_WIDTH,
        ...(place ? { position: 'fixed', left: place.left, top: place.top } : {}),
        ...surfaces.modal,
        border: `1px solid ${palette.border}`,
        boxShadow: shadows.modal,
        fontFamily: fonts.sans,
      }}
    >
      <div className="flex items-center justify-between">
        <span
          className="flex items-center gap-1.5"
          style={{ fontFamily: fonts.mono, fontSize: 10.5, letterSpacing: '0.14em', color: palette.accent }}
        >
          {finale ? (
            <>
              <Check size={12} aria-hidden /> Done
            </>
          ) : (
            `Step ${stepIndex + 1} of ${total}`
          )}
        </span>
        <button type="button" aria-label="Close walkthrough" onClick={close} style={{ color: palette.muted }}>
          <X size={14} aria-hidden />
        </button>
      </div>
      <h2 style={{ fontSize: 16, fontWeight: 600, color: palette.heading }}>{copy.title}</h2>
      <p style={{ fontSize: 13, lineHeight: 1.55, color: palette.body }}>{copy.body}</p>
      <div className="flex items-center justify-between gap-3">
        <div className="flex items-center gap-1" aria-hidden>
          {Array.from({ length: total }, (_, i) => (
            <span
              key={i}
              data-dot={i === shownDot ? 'current' : 'other'}
              className="block rounded-full"
              style={{
                height: 6,
                width: i === shownDot ? 14 : 6,
                background: i === shownDot ? palette.accent : 'rgba(255,255,255,0.2)',
                transition: reducedMotion ? undefined : 'width 0.2s ease',
              }}
            />
          ))}
        </div>
        <div className="flex items-center gap-2">
          <button
            type="button"
            disabled={stepIndex === 0}
            onClick={() => tour.back()}
            className="rounded-md px-3 py-1.5 disabled:opacity-40"
            style={{ fontSize: 12.5, color: palette.secondary, border: `1px solid ${palette.border}` }}
          >
            Back
          </button>
          <button
            type="button"
            onClick={() => tour.next()}
            className="rounded-md px-3 py-1.5"
            style={{ fontSize: 12.5, fontWeight: 600, color: '#fff', background: palette.gradient }}
          >
            {main}
          </button>
        </div>
      </div>
    </div>
  );
  if (place) return card;
  return <div className="pointer-events-none fixed inset-0 flex items-center justify-center">{card}</div>;
}

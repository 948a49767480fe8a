// The five-stop tour of the world: each stop focuses its place, a spotlight
// glides to the stop's anchor and a card beside it says what it is.
import { useQueryClient } from '@tanstack/react-query';
import { ChevronRight, X } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { worldGlass } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { DRAWER_SET_EVENT } from '../../../stores/conversation-drawer-store';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useWorldLeftDrawerStore } from '../../../stores/world-left-drawer-store';
import { checklistKey, useChecklistChange } from '../api/checklist';
import {
  glideRect,
  readAnchor,
  spotlightRect,
  TOUR_CARD_DEFAULT_HEIGHT,
  TOUR_CARD_WIDTH,
  TOUR_STOPS,
  tourCardPosition,
  type Rect,
  type TourStop,
} from '../hooks/tour-rules';

const SPOTLIGHT_Z = 65;

function focusPlace(stop: TourStop) {
  const swarm = useSwarmStore.getState();
  const brain = swarm.orchestrators.findIndex((entry) => entry.kind === 'brain');
  swarm.setFocusIndex(stop.place === 'brain' && brain >= 0 ? brain : 0);
  if (stop.key === 'chat') window.dispatchEvent(new CustomEvent(DRAWER_SET_EVENT, { detail: { open: true } }));
  if (stop.key === 'brainHud') {
    const drawer = useWorldLeftDrawerStore.getState();
    drawer.openTab(drawer.tab);
  }
}

const sameRect = (a: Rect | null, b: Rect | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    Math.round(a.left) === Math.round(b.left) &&
    Math.round(a.top) === Math.round(b.top) &&
    Math.round(a.width) === Math.round(b.width) &&
    Math.round(a.height) === Math.round(b.height));

/** The anchor's rectangle, read every frame; the spotlight element follows it by the glide. */
function useSpotlight(anchor: string | null, reducedMotion: boolean) {
  const [rect, setRect] = useState<Rect | null>(() => readAnchor(anchor));
  const spotlight = useRef<HTMLDivElement>(null);
  const box = useRef<Rect | null>(null);
  useEffect(() => {
    let frame = 0;
    let last: number | null = null;
    const tick = (now: number) => {
      const elapsed = last === null ? 0 : now - last;
      last = now;
      const found = readAnchor(anchor);
      setRect((previous) => (sameRect(previous, found) ? previous : found));
      const element = spotlight.current;
      if (element) {
        if (found) {
          const target = spotlightRect(found);
          box.current = box.current === null ? target : glideRect(box.current, target, elapsed, reducedMotion);
          Object.assign(element.style, {
            left: `${box.current.left}px`,
            top: `${box.current.top}px`,
            width: `${box.current.width}px`,
            height: `${box.current.height}px`,
            opacity: '1',
          });
        } else {
          element.style.opacity = '0';
        }
      }
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [anchor, reducedMotion]);
  return { rect, spotlight };
}

export function WorldTour() {
  const [index, setIndex] = useState(0);
  const stop = TOUR_STOPS[index]!;
  const last = index === TOUR_STOPS.length - 1;
  const reducedMotion = useMediaQuery(REDUCED_MOTION, false);
  const { rect, spotlight } = useSpotlight(stop.anchor, reducedMotion);
  const { mutate } = useChecklistChange();
  const queryClient = useQueryClient();
  const card = useRef<HTMLDivElement>(null);
  const [cardHeight, setCardHeight] = useState(TOUR_CARD_DEFAULT_HEIGHT);

  // The focus before the tour comes back however it ends.
  useEffect(() => {
    const noted = useSwarmStore.getState().focusIndex;
    return () => useSwarmStore.getState().setFocusIndex(noted);
  }, []);

  useEffect(() => focusPlace(stop), [stop]);

  useLayoutEffect(() => {
    const measured = card.current?.offsetHeight ?? 0;
    setCardHeight(measured > 0 ? measured : TOUR_CARD_DEFAULT_HEIGHT);
  }, [index]);

  const close = () => useGettingStartedStore.getState().closeOverlay();
  const finish = () => {
    mutate(
      { kind: 'complete', itemId: 'tour' },
      { onError: () => void queryClient.invalidateQueries({ queryKey: checklistKey }) },
    );
    close();
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const move = {
        Escape: () => useGettingStartedStore.getState().closeOverlay(),
        ArrowRight: () => setIndex((at) => Math.min(at + 1, TOUR_STOPS.length - 1)),
        ArrowLeft: () => setIndex((at) => Math.max(at - 1, 0)),
      }[event.key];
      if (!move) return;
      // The world's own arrow keys would move its focus as well.
      event.preventDefault();
      event.stopPropagation();
      move();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const view = { width: window.innerWidth, height: window.innerHeight };
  const position = tourCardPosition(rect, stop.placement, { width: TOUR_CARD_WIDTH, height: cardHeight }, view);
  const number = index + 1;
  const total = TOUR_STOPS.length;

  return (
    <>
      <div
        ref={spotlight}
        data-tour-spotlight
        aria-hidden
        className="pointer-events-none fixed"
        style={{
          zIndex: SPOTLIGHT_Z,
          borderRadius: 14,
          border: `1px solid ${palette.accent}59`,
          outline: '1px solid rgba(255,255,255,0.06)',
          boxShadow: '0 0 0 200vmax rgba(5,5,6,0.62)',
          opacity: 0,
          transition: 'opacity 0.28s ease',
        }}
      />
      <div
        ref={card}
        role="dialog"
        aria-label={`Tour, step ${number} of ${total}: ${stop.title}`}
        className="fixed flex flex-col gap-2.5 p-4"
        style={{
          ...worldGlass,
          zIndex: SPOTLIGHT_Z + 1,
          width: TOUR_CARD_WIDTH,
          left: position.left,
          top: position.top,
          fontFamily: fonts.sans,
        }}
      >
        <div className="flex items-center gap-2">
          <span
            className="flex-1 uppercase"
            style={{ fontFamily: fonts.mono, fontSize: 9, letterSpacing: '0.14em', color: palette.accent }}
          >
            {stop.section}
          </span>
          <span style={{ fontFamily: fonts.mono, fontSize: 10, color: palette.muted }}>
            {number} / {total}
          </span>
          <button
            type="button"
            aria-label="Close the tour"
            onClick={close}
            className="flex size-6 items-center justify-center rounded-full hover:bg-white/10"
            style={{ color: palette.muted }}
          >
            <X size={13} aria-hidden />
          </button>
        </div>
        <h2 style={{ fontSize: 15, fontWeight: 600, color: palette.heading }}>{stop.title}</h2>
        <p style={{ fontSize: 13, lineHeight: 1.55, color: palette.body }}>{stop.body}</p>
        <div className="mt-1 flex items-center justify-end gap-2">
          <button
            type="button"
            disabled={index === 0}
            onClick={() => setIndex(index - 1)}
            className="rounded-md px-3 py-1.5 disabled:opacity-40"
            style={{ fontSize: 12.5, color: palette.secondary, border: `1px solid ${palette.border}` }}
          >
            Back
          </button>
          <button
            type="button"
            onClick={last ? finish : () => setIndex(index + 1)}
            className="flex items-center gap-1 rounded-md px-3 py-1.5"
            style={{ fontSize: 12.5, fontWeight: 600, color: '#fff', background: palette.gradient }}
          >
            {last ? (
              'Got it'
            ) : (
              <>
                Next <ChevronRight size={13} aria-hidden />
              </>
            )}
          </button>
        </div>
      </div>
    </>
  );
}

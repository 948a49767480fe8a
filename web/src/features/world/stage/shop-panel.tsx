// The marketplace occupant: the shop, not open yet. It slides with the
// crossing (shifted by the marketplace's offset over its off-screen
// distance, in container widths) and keeps clear of the docked chat. It makes
// no cloud request.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { fonts, palette } from '../../../lib/kit';
import { useSeen } from '../../../lib/page/on-screen';
import { occupantVisible, worldCrossing, type CrossingState } from '../../../lib/world/occupant-crossing';
import { selectRightInset, useStageAreaStore } from '../../../stores/stage-area-store';
import { useSwarmStore } from '../../../stores/swarm-store';

export const SHOP_TEXTS = {
  eyebrow: 'The shop',
  heading: 'What Olvy can become.',
  line: 'Opening soon — abilities, services, cosmetics and personalities, on shelves she grows from. Everything here will add to what she can already do.',
  chipsLabel: 'What the shop will hold',
  chips: ['Abilities', 'Services', 'Cosmetics', 'Personalities'],
} as const;

const EYEBROW = '#5fc4b8';
const CHIP = '#7cdccb';

/**
 * The panel's shift in container widths: the marketplace's offset over its
 * distance; while it comes in, never past the centre; 0 once settled.
 */
export function shopShift(state: CrossingState, distance: number): number {
  if (state.phase === 'idle') return 0;
  const shift = distance > 0 ? state.offsets.marketplace / distance : 0;
  if (state.phase === 'in' && state.arriving === 'marketplace')
    return state.dir > 0 ? Math.max(0, shift) : Math.min(0, shift);
  return shift;
}

const clip = (rightInset: number): CSSProperties => ({
  position: 'absolute',
  top: 148,
  bottom: 96,
  left: 0,
  right: 20 + rightInset,
  overflow: 'hidden',
  transition: 'right 280ms cubic-bezier(0.2, 0.9, 0.3, 1)',
  maskImage: 'linear-gradient(to bottom, transparent 0, black 28px, black calc(100% - 36px), transparent 100%)',
  WebkitMaskImage: 'linear-gradient(to bottom, transparent 0, black 28px, black calc(100% - 36px), transparent 100%)',
});

/** Shown while the marketplace is focused, and while it is still leaving. */
export function ShopPanel() {
  const focused = useSwarmStore((state) => state.orchestrators[state.focusIndex]?.kind === 'marketplace');
  const hidden = useSwarmStore((state) => state.worldViewHidden);
  const [leaving, setLeaving] = useState(false);
  const [wasFocused, setWasFocused] = useState(focused);
  if (wasFocused !== focused) {
    setWasFocused(focused);
    setLeaving(!focused);
  }
  if ((!focused && !leaving) || hidden) return null;
  return <ShopContent onGone={() => setLeaving(false)} />;
}

function ShopContent({ onGone }: { readonly onGone: () => void }) {
  const rightInset = useStageAreaStore(selectRightInset);
  const container = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const seen = useSeen(container);
  const { state: crossing } = worldCrossing;
  const startSide = crossing.dir > 0 ? 110 : -110;

  useEffect(() => {
    if (!seen) return;
    let frame = 0;
    const place = () => {
      const { state, distances } = worldCrossing;
      const box = container.current;
      const card = panel.current;
      if (box && card) {
        const shift = shopShift(state, distances.marketplace);
        card.style.transform = `translateX(${shift * box.clientWidth}px)`;
        card.style.visibility = state.phase === 'out' && state.leaving !== 'marketplace' ? 'hidden' : 'visible';
      }
      const focusedNow = useSwarmStore.getState().orchestrators[useSwarmStore.getState().focusIndex]?.kind;
      if (focusedNow !== 'marketplace' && !occupantVisible(state, 'marketplace')) {
        onGone();
        return;
      }
      frame = requestAnimationFrame(place);
    };
    frame = requestAnimationFrame(place);
    return () => cancelAnimationFrame(frame);
  }, [seen, onGone]);

  return (
    <div data-shop-panel className="pointer-events-none absolute inset-0">
      <div ref={container} style={clip(rightInset)}>
        <div
          ref={panel}
          className="pointer-events-auto flex h-full flex-col items-center justify-center gap-4 px-8 text-center"
          style={{ transform: crossing.phase === 'idle' ? undefined : `translateX(${startSide}%)` }}
        >
          <div
            style={{
              color: EYEBROW,
              fontFamily: fonts.mono,
              fontSize: 11,
              letterSpacing: '0.14em',
              textTransform: 'uppercase',
            }}
          >
            {SHOP_TEXTS.eyebrow}
          </div>
          <h2 style={{ color: palette.heading, fontSize: 30, fontWeight: 600, margin: 0 }}>{SHOP_TEXTS.heading}</h2>
          <p style={{ color: palette.secondary, fontSize: 14, lineHeight: 1.6, maxWidth: 460, margin: 0 }}>
            {SHOP_TEXTS.line}
          </p>
          <ul
            aria-label={SHOP_TEXTS.chipsLabel}
            className="flex flex-wrap justify-center gap-2"
            style={{ listStyle: 'none', padding: 0, margin: 0 }}
          >
            {SHOP_TEXTS.chips.map((chip) => (
              <li
                key={chip}
                style={{
                  color: CHIP,
                  border: `1px solid ${CHIP}55`,
                  background: `${CHIP}14`,
                  borderRadius: 999,
                  padding: '4px 12px',
                  fontSize: 12,
                }}
              >
                {chip}
              </li>
            ))}
          </ul>
        </div>
      </div>
    </div>
  );
}

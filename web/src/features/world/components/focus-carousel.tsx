// The switcher under the world: the focused occupant's name and subtitle, one
// dot per occupant, left and right buttons, the arrow and Home keys, and
// horizontal swipes while the world is shown.
import { useEffect, useState, type CSSProperties } from 'react';
import { fonts, palette, surfaces } from '../../../lib/kit';
import { systemClock, type Clock } from '../../../lib/clock';
import {
  carouselKey,
  focusSlot,
  initialSwipe,
  labelMotion,
  occupantSubtitle,
  swipeStep,
  swipeTargetIgnored,
  useFocusSwapDir,
  wrapIndex,
} from '../../../lib/world/focus-slot';
import { accentOfAgent, useOrbThemeVersion } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';

function stepFocus(by: 1 | -1) {
  const { orchestrators, focusIndex, setFocusIndex } = useSwarmStore.getState();
  if (orchestrators.length < 2) return;
  setFocusIndex(wrapIndex(focusIndex, orchestrators.length, by));
}

function focusHome() {
  const { orchestrators, setFocusIndex } = useSwarmStore.getState();
  if (orchestrators.length > 0) setFocusIndex(focusSlot.homeIndex);
}

function useCarouselKeys() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = carouselKey(event);
      if (key === null) return;
      event.preventDefault();
      if (key === 'home') focusHome();
      else stepFocus(key);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

function useCarouselSwipes(listening: boolean, clock: Clock) {
  useEffect(() => {
    if (!listening) return;
    let swipe = initialSwipe;
    const onWheel = (event: WheelEvent) => {
      if (swipeTargetIgnored(event.target)) return;
      const { state, step } = swipeStep(swipe, event, clock.now());
      swipe = state;
      if (step !== 0) stepFocus(step);
    };
    window.addEventListener('wheel', onWheel, { passive: true });
    return () => window.removeEventListener('wheel', onWheel);
  }, [listening, clock]);
}

interface Caption {
  readonly key: string;
  readonly label: string;
  readonly subtitle: string;
  readonly accent: string;
}

/** The caption shown and the one sliding out, kept until its slide ends. */
function useCaptions(current: Caption) {
  const [captions, setCaptions] = useState<{ current: Caption; leaving: Caption | null }>({ current, leaving: null });
  if (captions.current.key !== current.key) {
    setCaptions({ current, leaving: captions.current });
  }
  const settle = () => setCaptions((state) => ({ current: state.current, leaving: null }));
  return { leaving: captions.current.key === current.key ? captions.leaving : captions.current, settle };
}

const labelStyle = (accent: string): CSSProperties => ({
  fontFamily: fonts.mono,
  fontSize: 17,
  fontWeight: 600,
  textTransform: 'uppercase',
  letterSpacing: '0.28em',
  color: accent,
  transition: 'color 0.4s ease',
  whiteSpace: 'nowrap',
});

const subtitleStyle: CSSProperties = {
  fontFamily: fonts.mono,
  fontSize: 10,
  textTransform: 'uppercase',
  color: palette.muted,
  textAlign: 'center',
};

function CaptionLines({ caption }: { readonly caption: Caption }) {
  return (
    <>
      <span style={labelStyle(caption.accent)}>{caption.label}</span>
      <span style={subtitleStyle}>{caption.subtitle}</span>
    </>
  );
}

const CAPTION_WIDTH = 288;

const slide = (px: number) => ({ '--slide-px': `${px}px` }) as CSSProperties;

function ArrowButton({ side, accent, disabled }: { side: 'left' | 'right'; accent: string; disabled: boolean }) {
  const label = side === 'left' ? 'Switch left' : 'Switch right';
  return (
    <button
      type="button"
      className="focus-arrow"
      data-side={side}
      aria-label={label}
      title={label}
      disabled={disabled}
      style={{ '--focus-accent': accent } as CSSProperties}
      onClick={() => stepFocus(side === 'left' ? -1 : 1)}
    >
      <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
        <path
          d={side === 'left' ? 'M10 3 L5 8 L10 13' : 'M6 3 L11 8 L6 13'}
          fill="none"
          stroke="currentColor"
          strokeWidth="1.8"
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      </svg>
    </button>
  );
}

export interface FocusCarouselProps {
  /** Times the swipes; the page's clock unless a test steers it. */
  readonly clock?: Clock;
}

export function FocusCarousel({ clock = systemClock }: FocusCarouselProps) {
  const occupants = useSwarmStore((state) => state.orchestrators);
  const focusIndex = useSwarmStore((state) => state.focusIndex);
  const worldViewHidden = useSwarmStore((state) => state.worldViewHidden);
  // Until onboarding is over, or while the library covers the world, the switcher stays out of reach.
  const switcherHidden = useSwarmStore((state) => state.switcherHidden);
  // Accents change when a companion's colour arrives.
  useOrbThemeVersion((state) => state.version);
  const count = occupants.length;
  const dir = useFocusSwapDir(focusIndex, count);
  useCarouselKeys();
  useCarouselSwipes(!worldViewHidden, clock);

  const focused = occupants[focusIndex] ?? occupants[0];
  const accent = focused ? accentOfAgent(focused.id) : palette.accent;
  const { leaving, settle } = useCaptions({
    key: focused ? `${focusIndex}:${focused.id}` : '',
    label: focused?.label ?? '',
    subtitle: occupantSubtitle(focused?.label ?? ''),
    accent,
  });

  if (!focused) {
    return (
      <div
        className="rounded-full px-4 py-1.5"
        style={{
          background: surfaces.panel.background,
          border: `1px solid ${palette.border}`,
          fontFamily: fonts.mono,
          fontSize: 9,
          textTransform: 'uppercase',
          letterSpacing: '0.16em',
          color: palette.muted,
        }}
      >
        Your world is still waking up
      </div>
    );
  }

  const caption = { key: '', label: focused.label, subtitle: occupantSubtitle(focused.label), accent };
  const timing = {
    '--slide-ease': labelMotion.ease,
    '--slide-out-s': `${labelMotion.outSeconds}s`,
    '--slide-in-delay-s': `${labelMotion.inDelaySeconds}s`,
    '--slide-in-s': `${labelMotion.inSeconds}s`,
  } as CSSProperties;

  return (
    <div
      className="flex items-center"
      aria-hidden={switcherHidden || undefined}
      style={{
        gap: 22,
        visibility: switcherHidden ? 'hidden' : undefined,
        pointerEvents: switcherHidden ? 'none' : undefined,
      }}
    >
      <ArrowButton side="left" accent={accent} disabled={count < 2} />
      {/* A steady width, so the arrows stay under the pointer whatever the caption's length. */}
      <div className="flex flex-col items-center gap-2" style={{ minWidth: 220, width: CAPTION_WIDTH, ...timing }}>
        <div
          className="relative flex w-full flex-col items-center gap-1"
          style={{ overflow: 'hidden', padding: '0 12px' }}
        >
          <div
            key={`${focusIndex}:${focused.id}`}
            className="focus-caption-in flex flex-col items-center gap-1"
            data-slide-from={dir < 0 ? 'left' : 'right'}
            aria-live="polite"
            style={slide(dir * labelMotion.travelPx)}
          >
            <CaptionLines caption={caption} />
          </div>
          {leaving && (
            <div
              key={`out-${leaving.key}`}
              className="focus-caption-out absolute inset-x-0 top-0 flex flex-col items-center gap-1"
              aria-hidden="true"
              style={slide(-dir * labelMotion.travelPx)}
              onAnimationEnd={settle}
            >
              <CaptionLines caption={leaving} />
            </div>
          )}
        </div>
        <div role="tablist" aria-label="Places in your world" className="flex items-center gap-2">
          {occupants.map((occupant, index) => {
            const selected = index === focusIndex;
            const dotAccent = accentOfAgent(occupant.id);
            return (
              <button
                key={occupant.id}
                type="button"
                role="tab"
                aria-selected={selected}
                aria-label={`Bring ${occupant.label} forward`}
                className="focus-dot"
                style={
                  selected ? { width: 18, background: dotAccent, boxShadow: `0 0 8px ${dotAccent}66` } : { width: 6 }
                }
                onClick={() => useSwarmStore.getState().setFocusIndex(index)}
              />
            );
          })}
        </div>
      </div>
      <ArrowButton side="right" accent={accent} disabled={count < 2} />
    </div>
  );
}

// The pill itself: dot, label and equalizer in a capsule whose width follows
// the state.
import { useEffect, useRef, useState } from 'react';
import { prefersReducedMotion } from '../../lib/page/media-query';
import { useSeen } from '../../lib/page/on-screen';
import { fonts, palette, withAlpha } from '../../lib/kit';
import { voiceAmplitudeRaw, voiceSpectrumLive, voiceSpectrumRaw } from '../../stores/voice-store';
import {
  barTargets,
  EQ_BAR_GAP,
  EQ_BAR_WIDTH,
  EQ_BARS,
  EQ_FRAME_SECONDS,
  EQ_MIN_HEIGHT,
  EQ_MIN_OPACITY,
  restingBars,
  stepBars,
  synthSpectrum,
} from './equalizer';
import { isLivePill, PILL_WIDTH, type PillState } from './pill-rules';

export const RING_MS = 2600;
export const RING_SPEAKING_MS = 1200;

const tone = (state: PillState) =>
  state === 'error' ? palette.red : isLivePill(state) ? palette.live : withAlpha(palette.warm, 0.7);

/** The dot's animation class for the state; the user's speech overrides it. */
function dotClass(state: PillState, userSpeaking: boolean): string {
  if (userSpeaking && isLivePill(state)) return 'voice-dot-speech';
  if (state === 'connecting') return 'voice-dot-blink';
  if (state === 'connected-silent') return 'voice-dot-breathe';
  if (state === 'connected-speaking') return 'voice-dot-rings';
  return '';
}

function Equalizer({ active, color }: { readonly active: boolean; readonly color: string }) {
  const holder = useRef<HTMLSpanElement>(null);
  const bars = useRef<Array<HTMLSpanElement | null>>([]);
  // Covered, hidden or scrolled away, the bars keep their last heights and draw no frames.
  const seen = useSeen(holder);
  const running = active && seen;
  // Kept across a pause, so the bars go on from where they stood.
  const motion = useRef({ bars: restingBars(), t: 0 });
  useEffect(() => {
    const paint = (values: readonly { height: number; opacity: number }[]) =>
      values.forEach((value, i) => {
        const bar = bars.current[i];
        if (!bar) return;
        bar.style.height = `${value.height}px`;
        bar.style.opacity = String(value.opacity);
      });
    if (!active || typeof requestAnimationFrame !== 'function') {
      motion.current = { bars: restingBars(), t: 0 };
      paint(motion.current.bars);
      return;
    }
    if (!running) return;
    const breathe = !prefersReducedMotion();
    const synth = new Uint8Array(voiceSpectrumRaw.length);
    const kept = motion.current;
    let frame = 0;
    const draw = () => {
      kept.t += EQ_FRAME_SECONDS;
      const spectrum = voiceSpectrumLive ? voiceSpectrumRaw : synthSpectrum(voiceAmplitudeRaw, kept.t, synth);
      kept.bars = stepBars(kept.bars, barTargets(spectrum, kept.t, breathe));
      paint(kept.bars);
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [active, running]);
  return (
    <span ref={holder} aria-hidden="true" className="flex items-center" style={{ gap: EQ_BAR_GAP, height: 16 }}>
      {Array.from({ length: EQ_BARS }, (_, i) => (
        <span
          key={i}
          ref={(element) => {
            bars.current[i] = element;
          }}
          style={{
            width: EQ_BAR_WIDTH,
            height: EQ_MIN_HEIGHT,
            opacity: EQ_MIN_OPACITY,
            borderRadius: 2,
            background: color,
          }}
        />
      ))}
    </span>
  );
}

export interface VoicePillBodyProps {
  readonly state: PillState;
  readonly label: string;
  /** The outer ring's period (ms) while live. */
  readonly pulseSpeed: number;
  readonly onToggle: () => void;
  readonly title: string;
  readonly userSpeaking?: boolean;
}

export function VoicePillBody({ state, label, pulseSpeed, onToggle, title, userSpeaking = false }: VoicePillBodyProps) {
  const live = isLivePill(state);
  const color = tone(state);
  const [hovered, setHovered] = useState(false);
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      data-walkthrough="voice-pill"
      data-walkthrough-id="voice-pill"
      data-state={state}
      onClick={onToggle}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      className={`voice-pill flex items-center justify-center gap-2 rounded-full${live ? ' voice-pill-live' : ''}`}
      style={{
        width: PILL_WIDTH[state],
        height: '100%',
        padding: '0 12px',
        border: `1px solid ${withAlpha(color, live ? 0.45 : 0.3)}`,
        background: withAlpha(color, hovered ? 0.2 : 0.12),
        color: live || state === 'error' ? palette.heading : palette.secondary,
        fontFamily: fonts.sans,
        fontSize: 12,
        fontWeight: 500,
        whiteSpace: 'nowrap',
        overflow: 'hidden',
        animationDuration: live ? `${pulseSpeed}ms` : undefined,
      }}
    >
      <span
        aria-hidden="true"
        className={dotClass(state, userSpeaking)}
        style={{ width: 7, height: 7, borderRadius: '50%', background: color, flexShrink: 0 }}
      />
      <span>{label}</span>
      {live && <Equalizer active={live} color={color} />}
    </button>
  );
}

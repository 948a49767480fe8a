// A hue chosen on a rainbow bar: an invisible range input (0 to 360) over the
// gradient, with a marker glowing in the shown colour.
import type { CSSProperties } from 'react';

export const HUE_GRADIENT =
  'linear-gradient(to right, hsl(0,80%,55%), hsl(60,80%,55%), hsl(120,80%,55%), hsl(180,80%,55%), hsl(240,80%,55%), hsl(300,80%,55%), hsl(360,80%,55%))';

export interface HueSliderProps {
  readonly label: string;
  readonly hue: number;
  /** The colour the marker glows in. */
  readonly color: string;
  readonly onHue: (hue: number) => void;
  readonly disabled?: boolean;
}

export function HueSlider({ label, hue, color, onHue, disabled = false }: HueSliderProps) {
  const marker: CSSProperties = {
    left: `calc(${(hue / 360) * 100}% - 2px)`,
    width: 4,
    background: '#fff',
    boxShadow: `0 0 8px ${color}`,
  };
  return (
    <div
      className="relative h-5 flex-1 rounded-full"
      style={{ background: HUE_GRADIENT, opacity: disabled ? 0.45 : 1 }}
      data-hue-slider
    >
      <span aria-hidden className="pointer-events-none absolute inset-y-0 rounded-full" style={marker} />
      <input
        type="range"
        min={0}
        max={360}
        step={1}
        value={hue}
        aria-label={label}
        disabled={disabled}
        onChange={(event) => onHue(Number(event.target.value))}
        className="absolute inset-0 h-full w-full cursor-pointer opacity-0 disabled:cursor-not-allowed"
      />
    </div>
  );
}

// The small call-to-action button of cards: upper case, glowing in its colour.
import type { ButtonHTMLAttributes } from 'react';
import { palette, surfaces, withAlpha } from '../../lib/kit';

export interface GlowButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  readonly color?: string;
  /** A gradient of the colour with dark text; otherwise an outline whose text takes the colour. */
  readonly filled?: boolean;
  readonly compact?: boolean;
}

export function GlowButton({
  color = palette.accent,
  filled = false,
  compact = false,
  type = 'button',
  className,
  style,
  ...rest
}: GlowButtonProps) {
  const size = compact ? 'px-3 py-1 text-[10px] rounded-[8px]' : 'px-4 py-2 text-[12px] rounded-[10px]';
  const look = filled
    ? {
        background: `linear-gradient(135deg, ${withAlpha(color, 0.85)}, ${color})`,
        color: palette.page,
        boxShadow: `0 0 12px ${withAlpha(color, 0.45)}`,
        border: '1px solid transparent',
      }
    : { background: surfaces.card.background, color, border: `1px solid ${palette.border}` };
  return (
    <button
      type={type}
      className={`${size} cursor-pointer font-semibold uppercase transition-all duration-[120ms] hover:-translate-y-px active:scale-95 disabled:cursor-default disabled:opacity-40 ${filled ? '' : 'hover:[text-shadow:0_0_8px_currentColor]'} ${className ?? ''}`}
      style={{ ...look, ...style }}
      {...rest}
    />
  );
}

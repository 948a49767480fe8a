// The call-to-action button: mono capitals in ember on the page colour, with a
// light travelling round its border (the style sheet's "glyph-edge").
import { ArrowLeft, ArrowRight } from 'lucide-react';
import type { CSSProperties, MouseEventHandler, ReactNode } from 'react';

export interface GlyphButtonProps {
  readonly children?: ReactNode;
  readonly onClick?: MouseEventHandler<HTMLButtonElement>;
  readonly type?: 'button' | 'submit' | 'reset';
  readonly disabled?: boolean;
  /** Announced as busy; the button stays usable unless `disabled` is also set. */
  readonly busy?: boolean;
  readonly arrow?: boolean;
  readonly direction?: 'forward' | 'back';
  readonly size?: 'md' | 'sm';
  readonly style?: CSSProperties;
}

const BASE =
  'glyph-edge flex w-full items-center justify-center rounded-lg px-4 font-mono font-bold uppercase ' +
  'bg-[#050506] text-[#FF8C42] border border-[rgba(255,140,66,0.20)] shadow-[0_0_6px_rgba(255,109,0,0.28)] ' +
  'text-shadow-[0_0_5px_rgba(255,109,0,0.35)] transition-[box-shadow,transform,text-shadow] duration-150 ' +
  'focus-visible:shadow-[0_0_0_3px_rgba(255,109,0,0.28)]';
const LIVE =
  'cursor-pointer hover:shadow-[0_0_11px_rgba(255,109,0,0.42)] hover:text-shadow-[0_0_8px_rgba(255,140,66,0.55)] ' +
  'active:scale-[0.99]';
const SIZES = {
  md: { className: 'text-[13px] tracking-[0.18em] py-[14px] gap-[10px]', icon: 15 },
  sm: { className: 'text-[11px] tracking-[0.16em] py-2 gap-2', icon: 13 },
} as const;

export function GlyphButton({
  children,
  onClick,
  type = 'button',
  disabled = false,
  busy = false,
  arrow = true,
  direction = 'forward',
  size = 'md',
  style,
}: GlyphButtonProps) {
  const { className: sized, icon } = SIZES[size];
  const showArrow = arrow && !busy;
  const Icon = direction === 'back' ? ArrowLeft : ArrowRight;
  const arrowIcon = showArrow ? <Icon size={icon} strokeWidth={2.5} aria-hidden="true" /> : null;
  const classes = [BASE, sized, disabled || busy ? 'cursor-default' : LIVE, disabled ? 'opacity-50' : null]
    .filter(Boolean)
    .join(' ');
  return (
    <button
      type={type}
      className={classes}
      disabled={disabled}
      aria-busy={busy || undefined}
      onClick={onClick}
      style={style}
    >
      {direction === 'back' && arrowIcon}
      <span>{children}</span>
      {direction !== 'back' && arrowIcon}
    </button>
  );
}

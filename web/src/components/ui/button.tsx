// A button that can say it is busy: disabled while its action runs, with the
// busy text in place of its label.
import type { ButtonHTMLAttributes, CSSProperties } from 'react';
import { palette, surfaces } from '../../lib/kit';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  readonly variant?: 'primary' | 'secondary';
  readonly busy?: boolean;
  /** Shown while busy; the label stays when none is given. */
  readonly busyLabel?: string;
}

const LOOK =
  'inline-flex items-center justify-center gap-2 rounded-[var(--r-sm)] px-4 py-2.5 text-sm font-semibold ' +
  'cursor-pointer transition-[filter,transform,background-color] duration-150 hover:brightness-110 ' +
  'active:scale-[0.985] disabled:cursor-default disabled:opacity-60 disabled:hover:brightness-100';

const VARIANTS: Record<'primary' | 'secondary', CSSProperties> = {
  primary: { background: palette.gradient, color: palette.page, border: '1px solid transparent' },
  secondary: { background: surfaces.card.background, color: palette.body, border: `1px solid ${palette.border2}` },
};

export function Button({
  variant = 'primary',
  busy = false,
  busyLabel,
  disabled,
  type = 'button',
  className,
  style,
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      className={className ? `${LOOK} ${className}` : LOOK}
      data-variant={variant}
      style={{ ...VARIANTS[variant], ...style }}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      {...rest}
    >
      {busy && busyLabel ? busyLabel : children}
    </button>
  );
}

// The shared look of the pages before sign-in: the rising column, the glowing
// name, the error line, the outlined buttons and the plain fields.
import { CircleAlert, ShieldCheck } from 'lucide-react';
import type { ButtonHTMLAttributes, CSSProperties, ReactNode } from 'react';
import { TextInput, type TextInputProps } from '../../../components/ui';
import { fonts, palette } from '../../../lib/kit';

export const orangeGlow = '0 0 20px rgba(255,109,0,0.6), 0 0 40px rgba(255,109,0,0.3)';

/** A centred column that rises into place; the page scrolls inside itself when the window is short. */
export function AuthColumn({ children, black = true }: { readonly children: ReactNode; readonly black?: boolean }) {
  return (
    <main className="relative flex h-full overflow-y-auto" style={black ? { background: '#000' } : undefined}>
      <div className="auth-rise m-auto flex w-full max-w-[24rem] flex-col px-6 py-10">{children}</div>
    </main>
  );
}

/** "OLVY_OS" with its mark, in the orange glow. */
export function OlvyHeading({ size = 46 }: { readonly size?: number }) {
  return (
    <h1
      className="text-center font-bold uppercase"
      style={{
        fontFamily: fonts.mono,
        fontSize: size,
        letterSpacing: '0.3em',
        color: palette.accent,
        textShadow: orangeGlow,
        // The tracking also follows the last letter; this keeps the word centred.
        marginRight: '-0.3em',
      }}
    >
      OLVY_OS<sup style={{ fontSize: Math.round(size * 0.41), letterSpacing: 0 }}>TM</sup>
    </h1>
  );
}

export function SubLine({ children }: { readonly children: ReactNode }) {
  return (
    <p className="mt-2 text-center text-sm" style={{ color: 'rgba(255,255,255,0.5)' }}>
      {children}
    </p>
  );
}

/** The error line of the sign-in page: announced at once, sliding in. */
export function AlertLine({ message }: { readonly message: string | null }) {
  return (
    <div role="alert" aria-live="assertive">
      {message && (
        <p
          className="auth-alert flex items-center gap-2 rounded-xl px-3 py-2.5 text-[13px]"
          style={{
            color: '#ff8f8f',
            background: 'rgba(255,90,90,0.07)',
            border: '1px solid rgba(255,90,90,0.28)',
          }}
        >
          <CircleAlert size={14} aria-hidden="true" className="shrink-0" />
          {message}
        </p>
      )}
    </div>
  );
}

/** The plain error line of the smaller pages. */
export function ErrorText({ message }: { readonly message: string | null }) {
  return (
    <p role="alert" className="min-h-[1.25rem] text-[13px]" style={{ color: palette.red }}>
      {message}
    </p>
  );
}

/** An outlined orange button in capitals, half faded when it cannot be pressed. */
export function OutlinedButton({ className, style, ...button }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return (
    <button
      type="button"
      className={`w-full cursor-pointer rounded-lg px-4 py-3 font-mono text-[13px] font-bold tracking-[0.14em] uppercase transition-opacity disabled:cursor-default disabled:opacity-50 ${className ?? ''}`}
      style={{ color: palette.accent, border: `1px solid ${palette.accent}`, background: 'transparent', ...style }}
      {...button}
    />
  );
}

// The border colour goes through a class, so the focused-field rule can still replace it.
const plainField: CSSProperties = {
  background: 'rgba(255,255,255,0.06)',
  borderRadius: 10,
  padding: '11px 14px',
  fontSize: 15,
};

/** A field of the smaller pages: faint fill, faint border. */
export function PlainField({ style, className, ...input }: TextInputProps) {
  const border = 'border border-[rgba(255,255,255,0.1)]';
  return (
    <TextInput
      className={className ? `${border} ${className}` : border}
      style={{ ...plainField, ...style }}
      {...input}
    />
  );
}

/** The round badge with the shield, over the multi-factor pages. */
export function ShieldBadge() {
  return (
    <div
      className="mx-auto flex size-12 items-center justify-center rounded-full"
      style={{ background: 'rgba(255,109,0,0.1)', border: '1px solid rgba(255,109,0,0.3)' }}
    >
      <ShieldCheck size={24} color={palette.accent} aria-hidden="true" />
    </div>
  );
}

export function PageTitle({ children }: { readonly children: ReactNode }) {
  return (
    <h1 className="mt-4 text-center text-xl font-semibold" style={{ color: palette.heading }}>
      {children}
    </h1>
  );
}

export const linkStyle: CSSProperties = { color: 'rgba(255,255,255,0.6)' };

// A labelled text input with the error text that belongs to it.
import { useId, type CSSProperties, type InputHTMLAttributes, type ReactNode } from 'react';
import { fonts, palette } from '../../lib/kit';

export interface FieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id'> {
  readonly label: string;
  /** Shown under the input and announced with it; none while the value is fine. */
  readonly error?: string | null;
  /** A control drawn inside the input's end (a secret's eye). */
  readonly end?: ReactNode;
}

export function Field({ label, error, end, className, style, ...input }: FieldProps) {
  const id = useId();
  const errorId = `${id}-error`;
  return (
    <div className={className ? `flex flex-col gap-1.5 ${className}` : 'flex flex-col gap-1.5'}>
      <label htmlFor={id} className="text-[13px] font-medium" style={{ color: palette.secondary }}>
        {label}
      </label>
      <div className="relative">
        <input
          id={id}
          // The border colour goes through a class, so the focused-field rule can still replace it.
          className="w-full rounded-[var(--r-sm)] border border-[var(--field-border)] bg-[var(--panel-2)] px-3 py-2.5 text-[15px] transition-colors"
          style={
            {
              '--field-border': error ? palette.red : palette.border2,
              fontFamily: fonts.sans,
              color: palette.heading,
              ...(end ? { paddingRight: 40 } : null),
              ...style,
            } as CSSProperties
          }
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
          {...input}
        />
        {end && <div className="absolute top-1/2 right-2 -translate-y-1/2">{end}</div>}
      </div>
      {error && (
        <p id={errorId} className="text-[13px]" style={{ color: palette.red }}>
          {error}
        </p>
      )}
    </div>
  );
}

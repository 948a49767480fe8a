// A labelled text input with the error text that belongs to it.
import { useId, type CSSProperties, type InputHTMLAttributes } from 'react';
import { fonts, palette } from '../../lib/kit';

export interface FieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id'> {
  readonly label: string;
  /** Shown under the input and announced with it; none while the value is fine. */
  readonly error?: string | null;
}

export function Field({ label, error, className, style, ...input }: FieldProps) {
  const id = useId();
  const errorId = `${id}-error`;
  return (
    <div className={className ? `flex flex-col gap-1.5 ${className}` : 'flex flex-col gap-1.5'}>
      <label htmlFor={id} className="text-[13px] font-medium" style={{ color: palette.secondary }}>
        {label}
      </label>
      <input
        id={id}
        // The border colour goes through a class, so the focused-field rule can still replace it.
        className="w-full rounded-[var(--r-sm)] border border-[var(--field-border)] bg-[var(--panel-2)] px-3 py-2.5 text-[15px] transition-colors"
        style={
          {
            '--field-border': error ? palette.red : palette.border2,
            fontFamily: fonts.sans,
            color: palette.heading,
            ...style,
          } as CSSProperties
        }
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? errorId : undefined}
        {...input}
      />
      {error && (
        <p id={errorId} className="text-[13px]" style={{ color: palette.red }}>
          {error}
        </p>
      )}
    </div>
  );
}

// Inputs of the pages before sign-in, whose label is the placeholder's words
// rather than text above the field: a named input, and the same input in a
// glass pane with room for one control at its end.
import type { CSSProperties, InputHTMLAttributes, ReactNode, Ref } from 'react';
import { fonts, palette } from '../../lib/kit';

export interface TextInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'aria-label'> {
  /** The accessible name; the field shows no label of its own. */
  readonly label: string;
  readonly ref?: Ref<HTMLInputElement>;
}

export function TextInput({ label, style, className, ...input }: TextInputProps) {
  return (
    <input
      aria-label={label}
      style={{ fontFamily: fonts.sans, color: palette.heading, ...style }}
      className={className ? `w-full transition-colors ${className}` : 'w-full transition-colors'}
      {...input}
    />
  );
}

export const glassPane: CSSProperties = {
  background: 'rgba(255,255,255,0.025)',
  backdropFilter: 'blur(10px)',
  WebkitBackdropFilter: 'blur(10px)',
  border: '1px solid rgba(255,255,255,0.11)',
  boxShadow: 'inset 0 1px 0 rgba(255,255,255,0.06)',
  borderRadius: 18,
  padding: 5,
};

// The border colour goes through a class, so the focused-field rule can still replace it.
const paneInput: CSSProperties = {
  background: '#000',
  borderRadius: 14,
  padding: '12px 14px',
  fontSize: 15,
};

export interface PaneFieldProps extends TextInputProps {
  /** A control drawn inside the field's end (the password's eye). */
  readonly end?: ReactNode;
}

export function PaneField({ end, style, className, ...input }: PaneFieldProps) {
  const border = 'border border-[rgba(255,255,255,0.06)]';
  return (
    <div className="field-pane relative" style={glassPane}>
      <TextInput
        className={className ? `${border} ${className}` : border}
        style={{ ...paneInput, ...(end ? { paddingRight: 44 } : null), ...style }}
        {...input}
      />
      {end && <div className="absolute top-1/2 right-4 -translate-y-1/2">{end}</div>}
    </div>
  );
}

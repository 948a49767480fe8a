// A field for a secret: masked, with an eye that shows and hides it.
import { Eye, EyeOff } from 'lucide-react';
import { useState } from 'react';
import { palette } from '../../lib/kit';
import { Field, type FieldProps } from './field';

export type SecretFieldProps = Omit<FieldProps, 'type' | 'end'>;

export function SecretField({ label, ...rest }: SecretFieldProps) {
  const [shown, setShown] = useState(false);
  const Icon = shown ? EyeOff : Eye;
  return (
    <Field
      label={label}
      type={shown ? 'text' : 'password'}
      autoComplete="off"
      spellCheck={false}
      end={
        <button
          type="button"
          aria-label={shown ? `Hide ${label}` : `Show ${label}`}
          aria-pressed={shown}
          onClick={() => setShown((was) => !was)}
          className="flex h-7 w-7 items-center justify-center rounded"
          style={{ color: palette.muted }}
        >
          <Icon size={15} aria-hidden />
        </button>
      }
      {...rest}
    />
  );
}

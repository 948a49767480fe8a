// A labelled row of mutually exclusive choices.
import { palette } from '../../../lib/kit';

export function ChoiceRow<V extends string>({
  label,
  choices,
  value,
  onChange,
}: {
  readonly label: string;
  readonly choices: readonly { readonly value: V; readonly label: string }[];
  readonly value: V;
  readonly onChange: (value: V) => void;
}) {
  return (
    <div className="flex flex-col gap-1.5">
      <span className="text-[13px] font-medium" style={{ color: palette.secondary }}>
        {label}
      </span>
      <div role="radiogroup" aria-label={label} className="flex flex-wrap gap-1.5">
        {choices.map((choice) => {
          const chosen = choice.value === value;
          return (
            <button
              key={choice.value}
              type="button"
              role="radio"
              aria-checked={chosen}
              onClick={() => onChange(choice.value)}
              className="rounded px-3 py-1.5 text-xs font-semibold"
              style={{
                color: chosen ? palette.heading : palette.muted,
                background: chosen ? 'rgba(255,109,0,0.14)' : palette.surface,
                border: `1px solid ${chosen ? palette.accent : palette.border}`,
              }}
            >
              {choice.label}
            </button>
          );
        })}
      </div>
    </div>
  );
}

/** The same value and label, for choices named by their value. */
export const plainChoices = <V extends string>(values: readonly V[]) =>
  values.map((value) => ({ value, label: value }));

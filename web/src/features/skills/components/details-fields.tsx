// A skill's name and description fields.
import { palette } from '../../../lib/kit';

const FIELD = 'w-full rounded-md px-2 py-1.5 text-[12px] outline-none';
const fieldStyle = {
  background: 'rgba(255,255,255,0.06)',
  color: palette.heading,
  border: `1px solid ${palette.border2}`,
};

export function DetailsFields({
  name,
  onName,
  description,
  onDescription,
  disabled = false,
}: {
  name: string;
  onName: (value: string) => void;
  description: string;
  onDescription: (value: string) => void;
  disabled?: boolean;
}) {
  return (
    <div className="flex flex-col gap-2">
      <label className="text-[11px]" style={{ color: palette.secondary }}>
        Name
        <input
          autoFocus
          disabled={disabled}
          value={name}
          placeholder="e.g. Social Media Manager"
          onChange={(event) => onName(event.target.value)}
          className={`${FIELD} mt-1`}
          style={fieldStyle}
        />
      </label>
      {name.trim() === '' && (
        <p className="text-[10px]" style={{ color: palette.red }}>
          Name is required
        </p>
      )}
      <label className="text-[11px]" style={{ color: palette.secondary }}>
        Description
        <textarea
          disabled={disabled}
          value={description}
          placeholder="Brief description of what this skill does"
          onChange={(event) => onDescription(event.target.value)}
          className={`${FIELD} mt-1 h-16 resize-none`}
          style={fieldStyle}
        />
      </label>
    </div>
  );
}

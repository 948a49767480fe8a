// The Identity tab: the member's colour, the world's colours for the lead, and
// the system prompt. `IdentityTab` (the prompt) and the colour rows are also
// used by the lead's pane in the settings.
import { HueSlider } from '../../../components/ui';
import { systemClock, type Clock } from '../../../lib/clock';
import { hueOfColor } from '../../../lib/companion/colors';
import { fonts, palette } from '../../../lib/kit';
import { useHelper } from '../api/helper';
import { useMemberColor, useWorldColor, type WorldPart } from '../hooks/use-colors';
import { usePersonaAutosave } from '../hooks/use-persona-autosave';

export const colorCaption = {
  fontFamily: fonts.mono,
  fontSize: 10.5,
  fontWeight: 700,
  letterSpacing: '0.16em',
  textTransform: 'uppercase',
  color: palette.muted,
} as const;

export function ColorChip({ color, size = 22 }: { color: string; size?: number }) {
  return (
    <span
      aria-hidden
      className="inline-flex shrink-0 items-center justify-center rounded-md"
      style={{ width: size, height: size, background: `${color}26`, border: `1px solid ${color}55` }}
    >
      <span
        className="rounded-sm"
        style={{ width: size / 2, height: size / 2, background: color, boxShadow: `0 0 8px ${color}` }}
      />
    </span>
  );
}

export interface MemberColorRowProps {
  readonly memberId: string;
  readonly color: string;
  readonly clock?: Clock;
}

export function MemberColorRow({ memberId, color: stored, clock = systemClock }: MemberColorRowProps) {
  const { color, setHue, reset } = useMemberColor(memberId, stored, clock);
  return (
    <div className="flex flex-col gap-2">
      <span style={colorCaption}>Colour</span>
      <div className="flex items-center gap-3">
        <ColorChip color={color} size={28} />
        <HueSlider label="Member colour" hue={hueOfColor(color)} color={color} onHue={setHue} />
        <button
          type="button"
          title="Reset to Olvy's default orange"
          onClick={reset}
          className="rounded-md px-2.5 py-1 text-[12px]"
          style={{ border: `1px solid ${palette.border2}`, color: palette.body }}
        >
          Reset
        </button>
      </div>
    </div>
  );
}

function WorldColorLine({ part, label, leadColor }: { part: WorldPart; label: string; leadColor: string }) {
  const row = useWorldColor(part, leadColor);
  return (
    <div className="flex items-center gap-3" data-world-color={part}>
      <span className="w-16 text-[12.5px]" style={{ color: palette.body }}>
        {label}
      </span>
      <ColorChip color={row.color} />
      <HueSlider label={`${label} colour`} hue={row.hue} color={row.color} disabled={row.matching} onHue={row.setHue} />
      <label className="flex shrink-0 items-center gap-1.5 text-[12px]" style={{ color: palette.secondary }}>
        <input type="checkbox" checked={row.matching} onChange={(event) => row.setMatching(event.target.checked)} />
        Match Olvy
      </label>
    </div>
  );
}

export function WorldColorRows({ leadColor }: { leadColor: string }) {
  return (
    <div className="flex flex-col gap-2">
      <span style={colorCaption}>World</span>
      <WorldColorLine part="floor" label="Floor" leadColor={leadColor} />
      <WorldColorLine part="worker" label="Workers" leadColor={leadColor} />
    </div>
  );
}

export interface IdentityTabProps {
  readonly memberId: string;
  readonly clock?: Clock;
}

/** The system prompt, saved by itself. */
export function IdentityTab({ memberId, clock = systemClock }: IdentityTabProps) {
  const record = useHelper(memberId);
  // Undefined until the record is read, so the field is not saved empty over a prompt still loading.
  const persona = record.data ? (record.data.persona ?? '') : undefined;
  const { text, error, edit } = usePersonaAutosave(memberId, persona, clock);
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-baseline justify-between">
        <h3 className="text-[13px] font-semibold" style={{ color: palette.heading }}>
          System Prompt
        </h3>
        <span className="text-[11px]" style={{ color: palette.muted }}>
          Auto-saves
        </span>
      </div>
      <textarea
        aria-label="System Prompt"
        value={text}
        onChange={(event) => edit(event.target.value)}
        className="min-h-[140px] flex-1 resize-none rounded-lg p-3 text-[13px] outline-none"
        style={{ background: 'rgba(255,255,255,0.04)', border: `1px solid ${palette.border}`, color: palette.body }}
      />
      {error && (
        <p role="alert" className="text-[12px]" style={{ color: palette.red }}>
          {error}
        </p>
      )}
    </div>
  );
}

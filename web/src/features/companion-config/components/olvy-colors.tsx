// Olvy's colour and the workers' colour, one slider at a time.
import { useState } from 'react';
import { SegmentedControl } from '../../../components/settings-kit';
import { HueSlider } from '../../../components/ui';
import type { Clock } from '../../../lib/clock';
import { hueOfColor } from '../../../lib/companion/colors';
import { palette } from '../../../lib/kit';
import { useMemberColor } from '../hooks/use-colors';
import { useWorkerColor } from '../hooks/use-worker-color';
import { ColorChip, colorCaption } from './identity-tab';

type Whose = 'olvy' | 'workers';
const WHOSE = [
  { value: 'olvy', label: 'Olvy' },
  { value: 'workers', label: 'Workers' },
] as const;

const sideButton = { border: `1px solid ${palette.border2}`, color: palette.body } as const;

export interface OlvyColorsProps {
  readonly olvyId: string;
  /** Her stored colour; her slider starts again from it whenever it changes. */
  readonly stored: string;
  readonly clock: Clock;
}

export function OlvyColors({ olvyId, stored, clock }: OlvyColorsProps) {
  const [whose, setWhose] = useState<Whose>('olvy');
  return (
    <div className="flex flex-col gap-2">
      <SegmentedControl label="Whose colour" options={WHOSE} value={whose} onChange={setWhose} look="mono" />
      <span style={colorCaption}>Colour</span>
      {whose === 'olvy' ? (
        <OlvyHue key={`${olvyId}-${stored}`} olvyId={olvyId} stored={stored} clock={clock} />
      ) : (
        <WorkersHue olvyColor={stored} />
      )}
    </div>
  );
}

function OlvyHue({ olvyId, stored, clock }: OlvyColorsProps) {
  const { color, setHue, reset } = useMemberColor(olvyId, stored, clock);
  return (
    <div className="flex items-center gap-3">
      <ColorChip color={color} size={28} />
      <HueSlider label="Olvy's colour" hue={hueOfColor(color)} color={color} onHue={setHue} />
      <button type="button" onClick={reset} className="rounded-md px-2.5 py-1 text-[12px]" style={sideButton}>
        Reset
      </button>
    </div>
  );
}

function WorkersHue({ olvyColor }: { readonly olvyColor: string }) {
  const { synced, color, setHue, toggleSynced } = useWorkerColor(olvyColor);
  return (
    <div className="flex items-center gap-3">
      <ColorChip color={color} size={28} />
      <HueSlider label="Workers color" hue={hueOfColor(color)} color={color} disabled={synced} onHue={setHue} />
      <button
        type="button"
        aria-pressed={synced}
        aria-label={`Workers: match Olvy ${synced ? 'on' : 'off'}`}
        onClick={toggleSynced}
        className="shrink-0 rounded-md px-2.5 py-1 text-[12px]"
        style={synced ? { ...sideButton, color: palette.warm, borderColor: `${palette.warm}88` } : sideButton}
      >
        Match Olvy
      </button>
    </div>
  );
}

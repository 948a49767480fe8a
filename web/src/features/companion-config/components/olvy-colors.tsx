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
  /** Her stored colour; the block starts again from it whenever it changes. */
  readonly stored: string;
  readonly clock: Clock;
}

export function OlvyColors({ olvyId, stored, clock }: OlvyColorsProps) {
  const [whose, setWhose] = useState<Whose>('olvy');
  const olvy = useMemberColor(olvyId, stored, clock);
  const workers = useWorkerColor(olvy.color);
  const shown = whose === 'olvy' ? olvy.color : workers.color;

  return (
    <div className="flex flex-col gap-2">
      <SegmentedControl label="Whose colour" options={WHOSE} value={whose} onChange={setWhose} look="mono" />
      <span style={colorCaption}>Colour</span>
      <div className="flex items-center gap-3">
        <ColorChip color={shown} size={28} />
        {whose === 'olvy' ? (
          <>
            <HueSlider label="Olvy's colour" hue={hueOfColor(shown)} color={shown} onHue={olvy.setHue} />
            <button
              type="button"
              onClick={olvy.reset}
              className="rounded-md px-2.5 py-1 text-[12px]"
              style={sideButton}
            >
              Reset
            </button>
          </>
        ) : (
          <>
            <HueSlider
              label="Workers color"
              hue={hueOfColor(shown)}
              color={shown}
              disabled={workers.synced}
              onHue={workers.setHue}
            />
            <button
              type="button"
              aria-pressed={workers.synced}
              aria-label={`Workers: match Olvy ${workers.synced ? 'on' : 'off'}`}
              onClick={workers.toggleSynced}
              className="shrink-0 rounded-md px-2.5 py-1 text-[12px]"
              style={
                workers.synced ? { ...sideButton, color: palette.warm, borderColor: `${palette.warm}88` } : sideButton
              }
            >
              Match Olvy
            </button>
          </>
        )}
      </div>
    </div>
  );
}

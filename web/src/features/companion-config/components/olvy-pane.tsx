// Olvy's own settings: her colour and the workers', her prompt, skills, voice
// and abilities, configured like any companion in the dialog.
import type { ComponentType } from 'react';
import { ErrorLine, KitButton, LoadingLine, SegmentedControl } from '../../../components/settings-kit';
import { systemClock, type Clock } from '../../../lib/clock';
import { isLeadHelper, useHelpers } from '../../../lib/cloud/helpers';
import { DEFAULT_MEMBER_COLOR } from '../hooks/use-colors';
import { IdentityTab } from './identity-tab';
import { OlvyColors } from './olvy-colors';
import { OlvySkills } from './olvy-skills';
import { VoiceTab } from './voice-tab';

export type OlvyPaneTab = 'identity' | 'skills' | 'voice' | 'abilities';

const TABS: readonly { readonly value: OlvyPaneTab; readonly label: string }[] = [
  { value: 'identity', label: 'Identity' },
  { value: 'skills', label: 'Skills' },
  { value: 'voice', label: 'Voice' },
  { value: 'abilities', label: 'Abilities' },
];

export interface OlvyPaneProps {
  readonly tab: OlvyPaneTab;
  readonly onTab: (tab: OlvyPaneTab) => void;
  readonly Abilities: ComponentType;
  readonly onVoiceSaved?: (memberId: string) => void;
  readonly clock?: Clock;
}

export function OlvyPane({ tab, onTab, Abilities, onVoiceSaved, clock = systemClock }: OlvyPaneProps) {
  const helpers = useHelpers();
  const lead = helpers.data?.find(isLeadHelper);

  if (helpers.isPending) return <LoadingLine text="Waking Olvy…" />;
  if (!lead) {
    return (
      <div className="flex flex-col items-start gap-2">
        <ErrorLine text="Couldn't reach Olvy's settings." />
        <KitButton onClick={() => void helpers.refetch()}>Try again</KitButton>
      </div>
    );
  }
  const name = lead.name || 'Olvy';
  const color = lead.color ?? DEFAULT_MEMBER_COLOR;

  return (
    <div className="flex flex-col gap-5">
      <SegmentedControl label="What to configure" options={TABS} value={tab} onChange={onTab} />
      {tab === 'identity' && (
        <div className="flex flex-col gap-5">
          <OlvyColors olvyId={lead.id} stored={color} clock={clock} />
          <IdentityTab memberId={lead.id} clock={clock} />
        </div>
      )}
      {tab === 'skills' && <OlvySkills olvyId={lead.id} />}
      {tab === 'voice' && <VoiceTab memberId={lead.id} memberName={name} lead onVoiceSaved={onVoiceSaved} />}
      {tab === 'abilities' && <Abilities />}
    </div>
  );
}

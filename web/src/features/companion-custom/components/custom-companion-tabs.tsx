// The extra tabs of a user-made companion's dialog: its model depth, standing
// rules, integrations scope and governance, all one record.
import type { ReactNode } from 'react';
import { useCustomConfig, useUpdateCustomConfig } from '../api/custom-config';
import { useConnectedToolkits } from '../api/integrations';
import { GovernanceTab } from './governance-tab';
import { IntegrationsChoice } from './integrations-tab';
import { ModelTab, type TabBodyProps } from './model-tab';
import { RulesTab } from './rules-tab';
import { Loaded, TabHeading } from './tab-parts';

type TabKind = 'model' | 'rules' | 'integrations' | 'governance';

const HEADINGS: Record<TabKind, { title: string; text: string }> = {
  model: {
    title: 'Intelligence',
    text: 'How deeply this companion thinks. Deeper settings use more credits per response; your credits only ever pay for what actually runs.',
  },
  rules: {
    title: 'Standing rules',
    text: 'Rules this companion follows in everything it does — plain language, one rule per line. It follows them even when a request points the other way, and says so.',
  },
  integrations: {
    title: 'Integrations',
    text: "Which of your connected integrations this companion may work with. Connecting new integrations happens in your world's Integrations tab — this only scopes what this companion can reach.",
  },
  governance: {
    title: 'Governance',
    text: 'How much this companion may do on its own. Both dials only ever add safeguards on top of the standard approval rules — never remove them.',
  },
};

const kindOf = (tab: string): TabKind =>
  tab === 'model' || tab === 'rules' || tab === 'integrations' ? tab : 'governance';

export interface CustomCompanionTabsProps {
  readonly companionId: string;
  readonly tab: string;
  readonly accent: string;
}

export function CustomCompanionTabs({ companionId, tab, accent }: CustomCompanionTabsProps) {
  const kind = kindOf(tab);
  const config = useCustomConfig(companionId);
  const update = useUpdateCustomConfig(companionId);
  const integrations = useConnectedToolkits(kind === 'integrations');
  const listed = kind === 'integrations';

  const content = (props: TabBodyProps): ReactNode => {
    switch (kind) {
      case 'model':
        return <ModelTab {...props} />;
      case 'rules':
        return <RulesTab {...props} />;
      case 'integrations':
        return <IntegrationsChoice {...props} connected={integrations.data ?? []} />;
      default:
        return <GovernanceTab {...props} />;
    }
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto pr-1">
      <TabHeading {...HEADINGS[kind]} accent={accent} />
      <Loaded
        pending={config.isPending || (listed && integrations.isPending)}
        failed={config.isError || (listed && integrations.isError)}
      >
        {config.data &&
          content({
            config: config.data,
            save: (change) => update.mutate(change),
            saving: update.isPending,
            accent,
          })}
      </Loaded>
    </div>
  );
}

// The signed-in page's sections that have no place of their own yet; the
// shell's world layer lists them until the world stage comes. Views mount here
// as one more entry of `homeSections`.
import type { ComponentType } from 'react';
import { glassPanel, InterimPage } from '../../../components/interim-page';
import { palette } from '../../../lib/kit';
import { IntegrationsSection } from './integrations-section';
import { LiveUpdatesSection } from './live-updates-section';
import { WorkspaceSection } from './workspace-section';

export interface HomeSection {
  readonly id: string;
  readonly title: string;
  readonly Component: ComponentType;
}

export const homeSections: readonly HomeSection[] = [
  { id: 'live-updates', title: 'Live updates', Component: LiveUpdatesSection },
  { id: 'workspace', title: 'Workspace', Component: WorkspaceSection },
  { id: 'integrations', title: 'Integrations', Component: IntegrationsSection },
];

export function InterimSections({ sections = homeSections }: { readonly sections?: readonly HomeSection[] }) {
  return (
    <InterimPage title="Olvy OS">
      {sections.map(({ id, title, Component }) => (
        <section key={id} className="flex flex-col gap-3" style={glassPanel} aria-labelledby={`section-${id}`}>
          <h2 id={`section-${id}`} className="text-base font-semibold" style={{ color: palette.heading }}>
            {title}
          </h2>
          <Component />
        </section>
      ))}
    </InterimPage>
  );
}

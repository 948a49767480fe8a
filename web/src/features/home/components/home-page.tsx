// The signed-in page until the application shell is built. Views mount here
// as one more entry of `homeSections`; the whole page goes when the shell comes.
import { useEffect, useRef, type ComponentType } from 'react';
import { useAppZoom } from '../../../lib/app-zoom';
import { startActionBridge } from '../../../lib/cloud/action-bridge';
import { startFolderWatcher } from '../../../lib/folder-watcher';
import { startMainWindowPanels } from '../../../lib/detached-panels';
import { glassPanel, InterimPage } from '../../../components/interim-page';
import { palette } from '../../../lib/kit';
import { useRegionStore } from '../../../stores/region-store';
import { useTeam } from '../api/team';
import { reconcileKnowledge } from '../../../lib/knowledge-mirror';
import { AccountSection } from './account-section';
import { IntegrationsSection } from './integrations-section';
import { LiveUpdatesSection } from './live-updates-section';
import { WorkspaceSection } from './workspace-section';

export interface HomeSection {
  readonly id: string;
  readonly title: string;
  readonly Component: ComponentType;
}

export const homeSections: readonly HomeSection[] = [
  { id: 'account', title: 'Account', Component: AccountSection },
  { id: 'live-updates', title: 'Live updates', Component: LiveUpdatesSection },
  { id: 'workspace', title: 'Workspace', Component: WorkspaceSection },
  { id: 'integrations', title: 'Integrations', Component: IntegrationsSection },
];

// The menu's navigation targets are views of the application shell; this page has none to show.
const ignoreView = () => {};

export function HomePage({ sections = homeSections }: { readonly sections?: readonly HomeSection[] }) {
  useAppZoom(ignoreView);
  // Signed in, in the main window: the cloud may now ask this desktop to act.
  useEffect(() => startActionBridge(), []);
  // Until the application shell starts it; once per page, desktop shell only.
  useEffect(() => startFolderWatcher(), []);
  // Until the application shell does: the main window's side of detached panels.
  useEffect(() => startMainWindowPanels(), []);
  // Until the world stage and the conversation drawer do: the team kept fresh
  // (it colours the orbs and builds the world's roster) and the regions loaded.
  useTeam();
  useEffect(() => void useRegionStore.getState().loadFromAPI(), []);
  // Until the knowledge sidebar comes, the page repairs the workspace's knowledge files once per mount.
  const reconciled = useRef(false);
  useEffect(() => {
    if (reconciled.current) return;
    reconciled.current = true;
    void reconcileKnowledge();
  }, []);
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

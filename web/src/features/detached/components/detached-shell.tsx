import { Suspense, useState, type ComponentType, type ReactNode } from 'react';
import { useParams } from 'react-router';
import { FullScreenSpinner } from '../../../components/full-screen-spinner';
import { Muted } from '../../../components/interim-page';
import { fonts, palette } from '../../../lib/kit';
import { useDetachable } from '../../../lib/detached-panels';
import { pageStorage } from '../../../lib/page/page-storage';
import { useDetachedZoom } from '../hooks/detached-zoom';
import { ACTIVE_DASHBOARD_KEY, useCloseDocks, useDetachedTitle } from '../hooks/use-detached-window';

/** What the route composes into a detached window: the chat of one companion. */
export type DetachedChatPanel = ComponentType<{ readonly companionId?: string }>;
/** And the content of one artifact. */
export type DetachedArtifactPanel = ComponentType<{ readonly artifactId: string }>;
/** And one canvas board. */
export type DetachedCanvasPanel = ComponentType<{ readonly dashboardId: string | null }>;
/** And the stored dashboard. */
export type DetachedDashboardPanel = ComponentType;

interface Panels {
  readonly ChatPanel: DetachedChatPanel;
  readonly ArtifactPanel: DetachedArtifactPanel;
  readonly CanvasPanel: DetachedCanvasPanel;
  readonly DashboardPanel: DetachedDashboardPanel;
}

function PanelContent({
  panelType,
  panelId,
  ChatPanel,
  ArtifactPanel,
  CanvasPanel,
  DashboardPanel,
}: Panels & {
  readonly panelType: string;
  readonly panelId?: string;
}) {
  switch (panelType) {
    case 'chat':
      return <ChatPanel companionId={panelId} />;
    case 'dashboard':
      return <DashboardPanel />;
    case 'canvas':
      return <CanvasPanel dashboardId={panelId ?? null} />;
    case 'artifact':
      return panelId ? <ArtifactPanel artifactId={panelId} /> : <Muted>No artifact selected.</Muted>;
    default:
      return <Muted>Unknown panel type: {panelType}</Muted>;
  }
}

/** Writes the dashboard or canvas id before the content shows. */
function ActiveDashboard({ id, children }: { readonly id?: string; readonly children: ReactNode }) {
  // Once, on the first render, so the content reads it when it mounts.
  useState(() => {
    if (id !== undefined) pageStorage.set(ACTIVE_DASHBOARD_KEY, id);
    return id;
  });
  return children;
}

/** A panel's page in a window of its own. */
export function DetachedShell(panels: Panels) {
  const { panelType = '', panelId } = useParams();
  const title = useDetachedTitle(panelType, panelId);
  const { dock } = useDetachable({ panelType, panelId: panelId ?? '', defaultTitle: title });
  useCloseDocks(panelType, panelId ?? '');
  const zoom = useDetachedZoom();
  const dashboardId = (panelType === 'dashboard' || panelType === 'canvas') && panelId ? panelId : undefined;
  return (
    <div className="flex h-screen w-screen flex-col overflow-hidden" style={{ background: 'rgb(10, 10, 12)' }}>
      <header
        className="flex shrink-0 items-center justify-between px-3 py-2"
        style={{ borderBottom: `1px solid ${palette.border}` }}
      >
        <span
          className="text-xs font-bold uppercase"
          style={{
            fontFamily: fonts.mono,
            letterSpacing: '0.2em',
            color: palette.accent,
            textShadow: `0 0 8px ${palette.accentGlow}`,
          }}
        >
          OLVY_OS<sup className="ml-0.5 text-[8px]">TM</sup>
        </span>
        <button
          type="button"
          title="Dock back into main window"
          onClick={() => void dock()}
          className="cursor-pointer rounded px-2 py-1 text-xs"
          style={{ color: palette.secondary, border: `1px solid ${palette.border2}`, fontFamily: fonts.mono }}
        >
          Dock
        </button>
      </header>
      <main
        className="min-h-0 flex-1 overflow-auto"
        data-testid="detached-content"
        style={{ zoom, transformOrigin: 'top left' }}
      >
        <Suspense fallback={<FullScreenSpinner />}>
          <ActiveDashboard id={dashboardId}>
            <PanelContent panelType={panelType} panelId={panelId} {...panels} />
          </ActiveDashboard>
        </Suspense>
      </main>
    </div>
  );
}

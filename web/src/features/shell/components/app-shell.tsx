// The signed-in user's main screen: the current view and the views on offer,
// the fixed layers (the world behind everything in personal workspaces, the
// top bar and content area, the chat, the banners), the user's place as
// reported to the cloud, and the page's background services. The pieces of
// other views come in through `pieces`, composed by the route.
import { Suspense, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { systemClock, type Clock } from '../../../lib/clock';
import { useAppZoom } from '../../../lib/app-zoom';
import { useOccupantDrawn } from '../../../lib/world/occupant-crossing';
import { useCurrentUserState } from '../../../lib/cloud/current-user';
import { startActionBridge } from '../../../lib/cloud/action-bridge';
import { startFolderWatcher } from '../../../lib/folder-watcher';
import { startMainWindowPanels } from '../../../lib/detached-panels';
import { reconcileKnowledge } from '../../../lib/knowledge-mirror';
import { shellBackgrounds } from '../../../lib/kit';
import { LayerShownContext } from '../../../lib/page/on-screen';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useAnalyticsConsentStore } from '../../../stores/analytics-consent-store';
import { useAuthStore } from '../../../stores/auth-store';
import { useDetachedPanels } from '../../../stores/detached-panels';
import { useRegionStore } from '../../../stores/region-store';
import { useChatStore } from '../../../stores/chat-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useDashboards } from '../api/dashboards';
import { shellKeys } from '../api/keys';
import { useManifestModules } from '../api/modules-manifest';
import { useReportPlace } from '../api/active-context';
import { useAppVersion } from '../api/app-version';
import { inDesktopShell } from '../api/desktop';
import { NAVIGATE_EVENT, resolveNavigateDetail, resolveSetView, ACTIVE_DASHBOARD_KEY } from '../hooks/navigation';
import {
  activeNav,
  DRAWER_COMPANION,
  drawerChatDetached,
  contextText,
  knowledgeTarget,
  navViews,
  parseView,
  readModules,
  shellFlags,
  skeletonText,
  slotKey,
  tenantMode,
  type DashboardRecord,
} from '../hooks/shell-rules';
import { useApiKeyBanner } from '../hooks/use-api-key-banner';
import { useFocusReset } from '../hooks/use-focus-reset';
import { useTourStart } from '../hooks/use-tour-start';
import { guardedStorage } from '../../../lib/page/page-storage';
import { ApiKeyBanner } from './api-key-banner';
import TopAppBar, { TOP_STRIP_HEIGHT } from './top-app-bar';
import { ViewSkeleton } from './view-skeleton';

declare global {
  interface Window {
    /** Reloads the dashboards list; card dashboards call it after saving. */
    __refreshDashboards?: () => void;
  }
}

export const CONFIG_CHANGED_EVENT = 'config-changed';
/** The slot's fade, each way. */
export const SLOT_FADE_MS = 150;

export interface ShellViewProps {
  readonly navigate: (view: string) => void;
  /** The dashboard a "dash:" view shows; ahead of the stored one. */
  readonly dashboardId?: string;
  /** The library's open entry. */
  readonly entryId?: string | null;
}

export type ShellView = ComponentType<ShellViewProps>;

/** What the route composes into the shell; a missing piece is a view or layer still to come. */
export interface ShellPieces {
  /** Personal workspaces: the world layer, mounted the first time it shows and kept. */
  readonly WorldLayer?: ComponentType;
  /**
   * Personal workspaces: the switcher and the focus card view, drawn over the
   * world and the brain's layer alike; the card hides with the library.
   */
  readonly WorldOverlay?: ComponentType<{ readonly cardHidden: boolean }>;
  /**
   * Personal workspaces: the memory graph over the world, drawn while the brain
   * is focused; its HUDs hide while the library or the focus card view covers it.
   */
  readonly BrainLayer?: ComponentType<{ readonly hudHidden: boolean }>;
  /** The content area's views by view id ("dash" for dashboards, "knowledge" for the library). */
  readonly views?: Readonly<Record<string, ShellView>>;
  /** Personal workspaces: the worker's work order, while one is open. */
  readonly WorkOrderCard?: ComponentType;
  /** Over the world in personal workspaces while settings are on. */
  readonly SettingsWindow?: ComponentType<{ readonly onClose: () => void }>;
  readonly VoicePill?: ComponentType<{ readonly hidden: boolean }>;
  /**
   * Personal workspaces: the Console over the world's left side; hidden with the
   * world, under the library and the focus card view, and while the brain or the
   * marketplace is focused.
   */
  readonly FocusHud?: ComponentType<{
    readonly hidden: boolean;
    readonly openLibrary: () => void;
    readonly openConnectors: () => void;
  }>;
  /** Personal workspaces: the toolbar over the world; hidden with the world and under the library. */
  readonly Controls?: ComponentType<{ readonly hidden: boolean }>;
  /** The conversation drawer; it places itself and keeps the content's right inset. */
  readonly Drawer?: ComponentType;
  /** The machine's banners and consent cards, in every mode. */
  readonly MachineLayer?: ComponentType;
  /** The notification toasts and, for personal workspaces, the approval cards. */
  readonly Notifications?: ComponentType;
  readonly startTour?: () => void;
  readonly tourCompleted?: () => boolean;
  /** Personal workspaces: the guided tour, which moves the shell between its views. */
  readonly Tour?: ComponentType<{
    readonly navigate: (view: string) => void;
    readonly viewIds: ReadonlySet<string>;
  }>;
  /** Personal workspaces: the support dialog, opened from "Help & tour". */
  readonly SupportDialog?: ComponentType<{ readonly onClose: () => void }>;
  /** Personal workspaces: the check-in survey card. */
  readonly CheckIn?: ComponentType;
  /** Personal workspaces: the usage-analytics notice. */
  readonly AnalyticsNotice?: ComponentType;
  /** Personal workspaces: the first-run setup over the world, while onboarding is not complete. */
  readonly FirstRun?: ComponentType;
  /** Personal workspaces: the getting-started checklist over the world, with its tour and first task. */
  readonly Onboarding?: ComponentType;
  /** In every mode: the floating artifact window, opened by the artifact-open request. */
  readonly ArtifactWindow?: ComponentType;
  /** The documents sidebar, over the page while the world's camera mode is "island". */
  readonly DocumentsPanel?: ComponentType;
  /** Personal workspaces: the voice session that follows the voice store's wake and sleep. */
  readonly VoiceSession?: ComponentType;
  /** Connects the activity event store; answers what disconnects it. */
  readonly connectEvents?: () => () => void;
}

export const VIEW_IDS: ReadonlySet<string> = new Set([
  'world',
  'dashboard',
  'tools',
  'skills',
  'integrations',
  'automations',
  'portals',
  'communications',
  'calendar',
  'org-data',
  'contacts',
  'settings',
  'pm-properties',
  'pm-leases',
  'pm-work-orders',
  'pm-financials',
]);

const sessionStore = guardedStorage(() => globalThis.sessionStorage);

export interface AppShellProps {
  readonly pieces?: ShellPieces;
  readonly clock?: Clock;
  readonly local?: KeyValueStorage;
  readonly session?: KeyValueStorage;
}

const NO_PIECES: ShellPieces = {};
const NO_DASHBOARDS: readonly DashboardRecord[] = [];

export function AppShell({
  pieces = NO_PIECES,
  clock = systemClock,
  local = pageStorage,
  session = sessionStore,
}: AppShellProps) {
  const { user, fresh } = useCurrentUserState();
  const jwt = useAuthStore((state) => state.jwt);
  const mode = tenantMode(jwt);
  const [view, setViewState] = useState('world');

  const setView = (target: string) => setViewState(resolveSetView(target, local));

  // Services, in this order, once per mount.
  const version = useAppVersion();
  useEffect(() => startMainWindowPanels(), []);
  const { connectEvents } = pieces;
  useEffect(() => {
    const disconnect = connectEvents?.();
    void useRegionStore.getState().loadFromAPI();
    return disconnect;
  }, [connectEvents]);
  const dashboardsQuery = useDashboards();
  const dashboards = dashboardsQuery.data ?? NO_DASHBOARDS;
  useEffect(() => {
    if (!inDesktopShell()) return;
    // The shell lives as long as the session: a sign-out ends this bridge, the next sign-in starts a new one.
    startFolderWatcher();
    return startActionBridge();
  }, []);
  const queryClient = useQueryClient();
  useEffect(() => {
    const reload = () => void queryClient.invalidateQueries({ queryKey: shellKeys.dashboards });
    window.__refreshDashboards = reload;
    const onConfig = (event: Event) => {
      const type = (event as CustomEvent<{ type?: unknown } | null>).detail?.type;
      if (type === 'dashboard_changed' || type === 'canvas_changed') reload();
    };
    const onNavigate = (event: Event) => {
      const next = resolveNavigateDetail((event as CustomEvent<unknown>).detail, session);
      if (next !== null) setViewState(next);
    };
    window.addEventListener(CONFIG_CHANGED_EVENT, onConfig);
    window.addEventListener(NAVIGATE_EVENT, onNavigate);
    return () => {
      if (window.__refreshDashboards === reload) delete window.__refreshDashboards;
      window.removeEventListener(CONFIG_CHANGED_EVENT, onConfig);
      window.removeEventListener(NAVIGATE_EVENT, onNavigate);
    };
  }, [queryClient, session]);
  // The menu's targets are set as they come.
  useAppZoom(setViewState);
  useTourStart({ start: pieces.startTour, completed: pieces.tourCompleted, clock, session });
  const userModules = useMemo(() => readModules(user?.modules), [user?.modules]);
  const manifest = useManifestModules(userModules.length === 0);
  const modules = useMemo(
    () => (userModules.length > 0 ? userModules : (manifest.data ?? [])),
    [userModules, manifest.data],
  );

  // The workspace's knowledge files are put right once per mount, whether or
  // not the knowledge view is ever opened.
  const reconciled = useRef(false);
  useEffect(() => {
    if (reconciled.current) return;
    reconciled.current = true;
    void reconcileKnowledge();
  }, []);

  const userId = typeof user?.id === 'string' ? user.id : null;
  useFocusReset(userId, clock);
  useConsentLoad(userId !== null);

  // The tenant stream's state, shown to whole-system checks as `data-stream-status`.
  const streamStatus = useChatStore((state) => state.wsStatus);
  const focused = useSwarmStore((state) => state.orchestrators[state.focusIndex]);
  const cardViewOpen = useSwarmStore((state) => state.cardViewOpen);
  const onIsland = useSwarmStore((state) => state.cameraMode === 'island');
  const drawerCompanion = useSwarmStore((state) =>
    state.orchestrators.find((entry) => entry.label.toLowerCase() === DRAWER_COMPANION.id),
  );
  const chatDetached = useDetachedPanels((state) => drawerChatDetached(state.keys, focused, drawerCompanion));
  const flags = shellFlags({ mode, view, onboardingComplete: user?.onboarding_complete, chatDetached });
  useEffect(() => {
    const swarm = useSwarmStore.getState();
    if (swarm.worldViewHidden !== flags.worldHidden) swarm.setWorldViewHidden(flags.worldHidden);
    if (swarm.switcherHidden !== flags.switcherHidden) swarm.setSwitcherHidden(flags.switcherHidden);
  }, [flags.worldHidden, flags.switcherHidden]);

  // A request to open a knowledge entry: the dashboard made from it, else the entry.
  const latestDashboards = useRef(dashboards);
  useEffect(() => {
    latestDashboards.current = dashboards;
  });
  useEffect(() => {
    const open = (entry: string | null) => {
      if (entry === null) return;
      const target = knowledgeTarget(entry, latestDashboards.current);
      if (target.activeDashboard !== null) local.set(ACTIVE_DASHBOARD_KEY, target.activeDashboard);
      setViewState(target.view);
      useSwarmStore.getState().clearPendingKnowledgeOpen();
    };
    open(useSwarmStore.getState().pendingKnowledgeOpen);
    return useSwarmStore.subscribe((state, previous) => {
      if (state.pendingKnowledgeOpen !== previous.pendingKnowledgeOpen) open(state.pendingKnowledgeOpen);
    });
  }, [local]);

  const report = useReportPlace().mutate;
  const place = contextText(view, dashboards);
  useEffect(() => report(place), [place, report]);

  const banner = useApiKeyBanner(user, () => setView('settings'), { local, clock, fresh });

  const views = useMemo(
    () => navViews({ mode, modules, navScopes: user?.nav_scopes, dashboards }),
    [mode, modules, user?.nav_scopes, dashboards],
  );

  const [supportOpen, setSupportOpen] = useState(false);
  const openHelp = () => setSupportOpen(true);

  const personal = mode === 'personal';
  const {
    WorldLayer,
    WorldOverlay,
    BrainLayer,
    VoicePill,
    Controls,
    Drawer,
    MachineLayer,
    Notifications,
    SettingsWindow,
    WorkOrderCard,
    ArtifactWindow,
    DocumentsPanel,
  } = pieces;
  const { Tour, SupportDialog, CheckIn, AnalyticsNotice, FirstRun, Onboarding, VoiceSession, FocusHud } = pieces;
  const [worldMounted, setWorldMounted] = useState(false);
  if (flags.worldLayerShown && !worldMounted && WorldLayer) setWorldMounted(true);
  // The globe slides out with the world's crossing after the brain loses focus; its HUDs go at once.
  const brainFocused = focused?.kind === 'brain';
  const brainDrawn = useOccupantDrawn('brain');
  const brainShown = personal && worldMounted && BrainLayer !== undefined && (brainFocused || brainDrawn);
  const drawerShown = Drawer !== undefined && !chatDetached && view !== 'communications';

  return (
    <div
      data-shell-mode={mode}
      data-stream-status={streamStatus}
      data-view={view}
      data-view-label={views.find((entry) => entry.id === view)?.label ?? ''}
      className="relative h-full overflow-hidden"
      style={{ background: personal ? shellBackgrounds.world : shellBackgrounds.flat }}
    >
      {/* Drawing order: the stage under everything. */}
      {personal && CheckIn && <CheckIn />}
      {personal && AnalyticsNotice && <AnalyticsNotice />}
      {personal && worldMounted && WorldLayer && (
        <div
          data-world-layer
          aria-hidden={!flags.worldLayerShown || undefined}
          className="absolute inset-0"
          style={{
            visibility: flags.worldLayerShown ? 'visible' : 'hidden',
            pointerEvents: flags.worldLayerShown ? undefined : 'none',
            zIndex: flags.worldLayerShown ? 1 : 0,
          }}
        >
          {/* Hidden behind another view, the world's render loops rest. */}
          <LayerShownContext value={flags.worldLayerShown}>
            <WorldLayer />
          </LayerShownContext>
        </div>
      )}
      {brainShown && (
        <div
          data-brain-layer
          aria-hidden={!flags.worldLayerShown || undefined}
          className="pointer-events-none absolute inset-x-0 bottom-0"
          style={{
            top: TOP_STRIP_HEIGHT,
            visibility: flags.worldLayerShown ? 'visible' : 'hidden',
            zIndex: flags.worldLayerShown ? 1 : 0,
          }}
        >
          <LayerShownContext value={flags.worldLayerShown}>
            <BrainLayer hudHidden={!brainFocused || flags.worldHidden || flags.libraryOpen || cardViewOpen} />
          </LayerShownContext>
        </div>
      )}
      {personal && worldMounted && WorldOverlay && (
        <div
          data-world-overlay
          aria-hidden={!flags.worldLayerShown || undefined}
          className="pointer-events-none absolute inset-0"
          style={{ visibility: flags.worldLayerShown ? 'visible' : 'hidden', zIndex: flags.worldLayerShown ? 1 : 0 }}
        >
          <WorldOverlay cardHidden={flags.worldHidden || flags.libraryOpen} />
        </div>
      )}
      {personal && FocusHud && (
        <FocusHud
          hidden={
            flags.worldHidden ||
            flags.libraryOpen ||
            cardViewOpen ||
            focused?.kind === 'brain' ||
            focused?.kind === 'marketplace'
          }
          openLibrary={() => setView('knowledge')}
          openConnectors={() => setView('integrations')}
        />
      )}
      {personal && FirstRun && <FirstRun />}
      {personal && Onboarding && <Onboarding />}
      {personal && Controls && <Controls hidden={flags.worldHidden || flags.libraryOpen} />}
      {personal && VoicePill && <VoicePill hidden={flags.worldHidden || flags.libraryOpen} />}
      {/* Still to come: the approval stack. */}
      {personal && Tour && <Tour navigate={setView} viewIds={VIEW_IDS} />}
      <main
        className="relative z-[2] flex h-full flex-col"
        style={{
          background: flags.worldHidden ? shellBackgrounds.flat : undefined,
          pointerEvents: flags.worldLayerShown ? 'none' : undefined,
        }}
      >
        <div style={{ pointerEvents: 'auto', background: personal ? undefined : shellBackgrounds.flat }}>
          <TopAppBar
            activeNav={activeNav(view, flags)}
            views={views}
            showCompanions={personal}
            onNavigate={setView}
            onOpenHelp={openHelp}
          />
        </div>
        <div
          className="min-h-0 flex-1 overflow-y-auto [scrollbar-width:thin]"
          style={{ paddingRight: flags.noDockInset ? 0 : 'var(--dock-inset, 0px)' }}
        >
          <AnimatedSlot
            view={view}
            clock={clock}
            render={(shown) => renderView(shown, { mode, pieces, navigate: setView })}
          />
        </div>
      </main>
      {drawerShown && <Drawer />}
      {personal && VoiceSession && <VoiceSession />}
      {Notifications && <Notifications />}
      {MachineLayer && <MachineLayer />}
      {personal && WorkOrderCard && <WorkOrderCard />}
      {personal && flags.personalSettings && SettingsWindow && <SettingsWindow onClose={() => setView('world')} />}
      {onIsland && DocumentsPanel && (
        <Suspense fallback={null}>
          <DocumentsPanel />
        </Suspense>
      )}
      {ArtifactWindow && <ArtifactWindow />}
      <ApiKeyBanner banner={banner} />
      {personal && supportOpen && SupportDialog && <SupportDialog onClose={() => setSupportOpen(false)} />}
      {version !== '' && (
        <span
          className="pointer-events-none fixed select-none"
          style={{ right: 12, bottom: 8, fontSize: 9, color: 'rgba(255,255,255,0.18)', zIndex: 70 }}
        >
          v{version}
        </span>
      )}
    </div>
  );
}

/** The analytics consent is read once a user is signed in, and forgotten when nobody is. */
function useConsentLoad(signedIn: boolean) {
  const phase = useAnalyticsConsentStore((state) => state.phase);
  useEffect(() => {
    const consent = useAnalyticsConsentStore.getState();
    if (!signedIn) consent.reset();
    else if (phase === 'idle') void consent.load();
  }, [signedIn, phase]);
}

/** What the content area shows for a view; null for the personal world, which is its own layer. */
function renderView(
  view: string,
  { mode, pieces, navigate }: { mode: 'personal' | 'business'; pieces: ShellPieces; navigate: (v: string) => void },
): ReactNode {
  const parsed = parseView(view);
  if (mode === 'personal' && (view === 'world' || view === 'settings')) return null;
  const key = parsed.kind === 'plain' ? parsed.id : parsed.kind;
  if (parsed.kind === 'plain' && !VIEW_IDS.has(view)) return null;
  const text = skeletonText(view, mode);
  const skeleton = <ViewSkeleton heading={text?.heading} line={text?.line} />;
  const View = pieces.views?.[key];
  if (!View) return skeleton;
  return (
    <Suspense fallback={skeleton}>
      <View
        navigate={navigate}
        dashboardId={parsed.kind === 'dash' ? parsed.dashboardId : undefined}
        entryId={parsed.kind === 'knowledge' ? parsed.entryId : undefined}
      />
    </Suspense>
  );
}

/** The old view fades out, then the new one fades in; one slot identity never animates. */
function AnimatedSlot({ view, clock, render }: { view: string; clock: Clock; render: (view: string) => ReactNode }) {
  const slot = slotKey(view);
  const [shown, setShown] = useState({ slot, view });
  const fading = shown.slot !== slot;
  useEffect(() => {
    if (!fading) return;
    const timer = clock.setTimeout(() => setShown({ slot, view }), SLOT_FADE_MS);
    return () => clock.clearTimeout(timer);
  }, [fading, slot, view, clock]);
  return (
    <div
      key={shown.slot}
      data-slot={shown.slot}
      className="shell-slot-in h-full"
      style={{ opacity: fading ? 0 : 1, transition: `opacity ${SLOT_FADE_MS}ms ease` }}
    >
      {render(fading ? shown.view : view)}
    </div>
  );
}

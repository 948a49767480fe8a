import { lazy } from 'react';
import { Navigate } from 'react-router';
import { businessOrgSlug } from '../lib/cloud/session-token';
import { useCurrentUser } from '../lib/cloud/current-user';
import { useAuthStore } from '../stores/auth-store';
import { ChatEngineProvider } from '../features/chat/hooks/chat-engine-provider';
import './world-hooks';
import { streamHooks } from '../features/chat/hooks/stream-context';
import { fillKnowledgeMirrorHooks, fillMachineAccessHooks } from './stream-hooks';
import { MachineShell } from '../features/machine/components/machine-shell';
import { followVoiceForMedia } from '../stores/media-watch';
import { VoiceStatusPill } from '../components/voice-pill/voice-status-pill';
import { ApprovalSurfaces } from './approval-surfaces';
import { registeredViews } from './view-registry';
import { useWindowWidth } from '../lib/page/window-width';
import { settingsPanes } from './settings-panes';
import { loadShellModules } from './shell-modules';
import { provideSettingsOpener } from '../stores/swarm-store';
import { connectTaskEvents } from '../stores/task-events-store';

// The world's settings shortcut opens the settings through their opener, loaded when first used.
provideSettingsOpener(() => import('../features/settings/hooks/settings-open').then((m) => m.settingsOpener));

// The window's stream is opened under this page only.
fillKnowledgeMirrorHooks(streamHooks);
fillMachineAccessHooks(streamHooks);
// Voice lives in the main window: the microphone pauses while a video plays.
followVoiceForMedia();

// Drawn only while the camera is on the island, so loaded when first shown.
const DocumentsPanel = lazy(() => import('./documents-panel'));

// The shell, with what other views put in it: the conversation drawer holds
// the actions switch in its footer; the settings window holds the panes; the
// world layer is the stage.
const Shell = lazy(async () => {
  const [
    shell,
    drawer,
    actions,
    stage,
    worldOverlay,
    attachments,
    workOrder,
    settings,
    controls,
    tour,
    brain,
    brainUploads,
    brainHud,
    memoryExplorer,
    firstRun,
    machineStep,
    gettingStarted,
    automationEditor,
    artifactWindow,
    voice,
    consoleHud,
  ] = await loadShellModules();
  const Drawer = () => (
    <drawer.ConversationDrawer Footer={actions.ActionsSwitch} useFiles={attachments.useComposerAttachments} />
  );
  const SettingsWindow = ({ onClose }: { onClose: () => void }) => (
    <settings.SettingsWindow onClose={onClose} panes={settingsPanes} />
  );
  const pieces = {
    WorldLayer: stage.default,
    WorldOverlay: worldOverlay.WorldOverlay,
    BrainLayer: ({ hudHidden }: { hudHidden: boolean }) => (
      <brain.BrainLayer>
        <brainHud.BrainHud hidden={hudHidden} explorer={<memoryExplorer.MemoryExplorer />} />
        <brainUploads.BrainUploadArrivals hidden={hudHidden} />
      </brain.BrainLayer>
    ),
    views: registeredViews,
    Drawer,
    VoicePill: VoiceStatusPill,
    Controls: controls.OlvyControls,
    MachineLayer: MachineShell,
    Notifications: ApprovalSurfaces,
    WorkOrderCard: workOrder.WorkerWorkOrderCard,
    SettingsWindow,
    ...tour.tourPieces,
    FirstRun: () => <firstRun.FirstRunConductor parts={machineStep.firstRunMachineParts} />,
    VoiceSession: voice.VoiceSession,
    Onboarding: () => <gettingStarted.OnboardingSurfaces AutomationEditor={automationEditor.NewAutomationEditor} />,
    connectEvents: connectTaskEvents,
    ArtifactWindow: artifactWindow.ArtifactWindow,
    FocusHud: consoleHud.ComposedFocusHud,
    DocumentsPanel,
  };
  return { default: () => <shell.AppShell pieces={pieces} /> };
});

/** Below this width a business workspace gets the compact shell. */
export const MOBILE_MAX_WIDTH = 768;

/** The page of "/": the main shell, or the compact shell for a business workspace in a narrow window. */
export function DashboardEntry() {
  const width = useWindowWidth();
  const hasUser = useCurrentUser({ ask: false }) !== null;
  const slug = useAuthStore((state) => businessOrgSlug(state.jwt));
  if (width < MOBILE_MAX_WIDTH && hasUser && slug) {
    return <Navigate to={`/m/${encodeURIComponent(slug)}`} replace />;
  }
  // The engine owns the window's stream connection.
  return (
    <ChatEngineProvider>
      <Shell />
    </ChatEngineProvider>
  );
}

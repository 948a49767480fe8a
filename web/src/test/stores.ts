// Every store back to its first state, so no test sees another's leftovers.
import { initialAuthState, useAuthStore } from '../stores/auth-store';
import { useChatStore } from '../stores/chat-store';
import { useNotificationStore } from '../stores/notification-store';
import { initialVoiceFields, useVoiceStore } from '../stores/voice-store';
import { initialWorldLook, useWorldLookStore } from '../stores/world-look-store';
import { resetSwarmStore, useSwarmStore } from '../stores/swarm-store';
import { initialRegionState, useRegionStore } from '../stores/region-store';
import { resetWorkStores } from '../stores/work-stores';
import { initialStageArea, useStageAreaStore } from '../stores/stage-area-store';
import { defaultWorldLeftDrawer, useWorldLeftDrawerStore } from '../stores/world-left-drawer-store';
import { useConfigSelectionStore } from '../stores/config-selection-store';
import { useConversationDrawerStore } from '../stores/conversation-drawer-store';
import { cloudClient } from '../lib/cloud/cloud-client';
import { resetWebGLProbe } from '../lib/page/webgl';
import { resetGraphicsStore } from '../stores/graphics-store';
import { useWalkthroughStore } from '../stores/walkthrough-store';
import { useGettingStartedStore } from '../stores/getting-started-store';
import { useAnalyticsConsentStore } from '../stores/analytics-consent-store';
import { resetBrainFocusStore, useBrainFocusStore } from '../stores/brain-focus-store';
import { resetBrainUploads, useBrainUploadStore } from '../stores/brain-upload-store';
import { resetTaskEventsStore, useTaskEventsStore } from '../stores/task-events-store';
import { resetOrbThemes } from '../stores/orb-themes';
import { useFirstRunStore } from '../features/first-run/hooks/first-run-store';
import { toast } from 'sonner';

interface Store {
  getState(): object;
  getInitialState(): object;
  setState(partial: object): void;
}

/** A test may stand in one of a store's actions; the store gets its own back. */
function restoreActions(store: Store): void {
  const now = store.getState() as Record<string, unknown>;
  const stoodIn = Object.entries(store.getInitialState()).filter(
    ([key, value]) => typeof value === 'function' && now[key] !== value,
  );
  if (stoodIn.length > 0) store.setState(Object.fromEntries(stoodIn));
}

export function resetStores(): void {
  // First, so the resets below run the stores' own actions.
  for (const store of [
    useAuthStore,
    useChatStore,
    useNotificationStore,
    useVoiceStore,
    useWorldLookStore,
    useSwarmStore,
    useRegionStore,
    useStageAreaStore,
    useWorldLeftDrawerStore,
    useConfigSelectionStore,
    useConversationDrawerStore,
    useWalkthroughStore,
    useGettingStartedStore,
    useAnalyticsConsentStore,
    useBrainFocusStore,
    useBrainUploadStore,
    useTaskEventsStore,
  ] as Store[]) {
    restoreActions(store);
  }
  useAuthStore.setState(initialAuthState);
  useChatStore.getState().reset();
  useNotificationStore.setState({ notifications: [] });
  useVoiceStore.setState(initialVoiceFields());
  useWorldLookStore.setState(initialWorldLook);
  resetSwarmStore();
  useRegionStore.setState(initialRegionState());
  resetWorkStores();
  useStageAreaStore.setState(initialStageArea);
  useWorldLeftDrawerStore.setState(defaultWorldLeftDrawer);
  useConfigSelectionStore.setState({ selectedId: null });
  useConversationDrawerStore.setState({ open: true });
  resetWebGLProbe();
  resetGraphicsStore();
  useWalkthroughStore.setState({ active: false, stepIndex: 0, totalSteps: 0 });
  useGettingStartedStore.setState({ helperArmed: false, overlay: null, reopenNonce: 0 });
  useAnalyticsConsentStore.getState().reset();
  resetBrainFocusStore();
  resetBrainUploads();
  resetTaskEventsStore();
  resetOrbThemes();
  useFirstRunStore.setState(useFirstRunStore.getInitialState());
  cloudClient.stopProactiveRefresh();
  // The toast library keeps its toasts for the page's life and replays them to the next host.
  toast.dismiss();
}

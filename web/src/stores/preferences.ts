// The user's preferences as the cloud keeps them, handed to the stores that
// hold them. Loaded in the background once a session is restored.
import { api } from '../lib/cloud/api';
import { onSessionEnd } from '../lib/session-end';
import { restorePushToTalk } from './voice-store';
import { useWorldLookStore } from './world-look-store';

interface Preferences {
  voice_mode?: unknown;
  world_look?: unknown;
}

// Counts session ends, so an answer can tell whether its session is still the current one.
let sessionEnds = 0;
onSessionEnd(() => {
  sessionEnds += 1;
});

export async function loadPreferences(
  read: () => Promise<Preferences | null> = () => api.user.getPreferences<Preferences | null>(),
): Promise<void> {
  const session = sessionEnds;
  try {
    const prefs = await read();
    // The session that asked has ended (a quick sign-out): its look must not reach the page after it.
    if (session !== sessionEnds) return;
    if (prefs?.voice_mode !== undefined && prefs.voice_mode !== null) {
      restorePushToTalk(prefs.voice_mode);
    }
    useWorldLookStore.getState().hydrate(prefs?.world_look);
  } catch {
    // Preferences are a nicety; the defaults stand.
  }
}

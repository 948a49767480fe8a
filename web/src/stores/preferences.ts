// The user's preferences as the cloud keeps them, handed to the stores that
// hold them. Loaded in the background once a session is restored.
import { api } from '../lib/cloud/api';
import { restorePushToTalk } from './voice-store';
import { useWorldLookStore } from './world-look-store';

export async function loadPreferences(): Promise<void> {
  try {
    const prefs = await api.user.getPreferences<{ voice_mode?: unknown; world_look?: unknown } | null>();
    if (prefs?.voice_mode !== undefined && prefs.voice_mode !== null) {
      restorePushToTalk(prefs.voice_mode);
    }
    useWorldLookStore.getState().hydrate(prefs?.world_look);
  } catch {
    // Preferences are a nicety; the defaults stand.
  }
}

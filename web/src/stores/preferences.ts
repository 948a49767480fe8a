// The user's preferences as the cloud keeps them, handed to the stores that
// hold them. Loaded in the background once a session is restored.
import { api } from '../lib/cloud/api';
import { useVoiceStore } from './voice-store';
import { useWorldLookStore } from './world-look-store';

export async function loadPreferences(): Promise<void> {
  try {
    const prefs = await api.user.getPreferences<{ voice_mode?: unknown; world_look?: unknown } | null>();
    if (prefs?.voice_mode !== undefined && prefs.voice_mode !== null) {
      useVoiceStore.getState().setPushToTalk(prefs.voice_mode === 'push_to_talk');
    }
    useWorldLookStore.getState().hydrate(prefs?.world_look);
  } catch {
    // Preferences are a nicety; the defaults stand.
  }
}

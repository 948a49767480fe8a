// The microphone permission: the host's inside the shell, the page's own in a browser.
import { isDesktopShell, microphoneRequest, microphoneStatus, openMicrophoneSettings } from '../../../lib/native';

/** True only when the microphone may be used; any failure counts as not. */
export async function microphoneOn(): Promise<boolean> {
  if (isDesktopShell()) return (await microphoneStatus().catch(() => null)) === true;
  try {
    const status = await navigator.permissions.query({ name: 'microphone' as PermissionName });
    return status.state === 'granted';
  } catch {
    return false;
  }
}

/** Asks for the microphone; in a browser the stream it opens is closed at once. */
export async function askForMicrophone(): Promise<boolean> {
  if (isDesktopShell()) {
    await microphoneRequest().catch(() => null);
    return microphoneOn();
  }
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    for (const track of stream.getTracks()) track.stop();
    return true;
  } catch {
    return false;
  }
}

export const openMicrophonePane = () => openMicrophoneSettings().catch(() => {});

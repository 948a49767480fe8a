// Which microphones and speakers the system offers, and whether the page may
// use the microphone at all. Labels stay hidden until the microphone has been
// allowed once, so a scan asks for it first and lets go at once.

export type MicrophonePermission = 'granted' | 'denied' | 'prompt';

export interface VoiceDevice {
  readonly deviceId: string;
  readonly label: string;
  readonly kind: 'audioinput' | 'audiooutput';
}

export interface DeviceScan {
  readonly inputs: readonly VoiceDevice[];
  readonly outputs: readonly VoiceDevice[];
  readonly permission: MicrophonePermission;
}

/** What a scan reads; the page's own media devices and permissions unless a test gives others. */
export interface MediaAccess {
  readonly media?: Pick<MediaDevices, 'getUserMedia' | 'enumerateDevices' | 'addEventListener' | 'removeEventListener'>;
  readonly permissions?: Pick<Permissions, 'query'>;
}

export const pageMedia = (): MediaAccess => ({
  media: navigator.mediaDevices as MediaDevices | undefined,
  permissions: navigator.permissions as Permissions | undefined,
});

const MICROPHONE = { name: 'microphone' as PermissionName };

/** The microphone's permission status, or null where the page cannot ask. */
export async function microphoneStatus(access: MediaAccess): Promise<PermissionStatus | null> {
  try {
    return (await access.permissions?.query(MICROPHONE)) ?? null;
  } catch {
    return null;
  }
}

async function probe(access: MediaAccess): Promise<boolean> {
  try {
    if (!access.media) throw new TypeError('No media devices here.');
    const stream = await access.media.getUserMedia({ audio: true });
    for (const track of stream.getTracks()) track.stop();
    return true;
  } catch (error) {
    // A refusal is a DOMException, which not every engine makes an Error.
    const { name = 'Error', message = String(error) } = (error ?? {}) as { name?: string; message?: string };
    console.warn('[voice] mic probe failed (continuing to enumerate):', name, message);
    return false;
  }
}

async function listDevices(access: MediaAccess): Promise<MediaDeviceInfo[]> {
  try {
    if (!access.media) throw new TypeError('No media devices here.');
    return await access.media.enumerateDevices();
  } catch (error) {
    console.warn('[voice] enumerateDevices failed:', error);
    return [];
  }
}

function devicesOf(all: readonly MediaDeviceInfo[], kind: VoiceDevice['kind'], fallback: string): VoiceDevice[] {
  return all
    .filter((device) => device.kind === kind && device.deviceId && device.deviceId !== 'default')
    .map((device, index) => ({ deviceId: device.deviceId, label: device.label || `${fallback} ${index + 1}`, kind }));
}

export async function scanDevices(access: MediaAccess): Promise<DeviceScan> {
  const probed = await probe(access);
  const all = await listDevices(access);
  const inputs = devicesOf(all, 'audioinput', 'Microphone');
  const outputs = devicesOf(all, 'audiooutput', 'Speaker');
  const query = (await microphoneStatus(access))?.state ?? null;
  const labelled = all.some((device) => device.label !== '');
  let permission: MicrophonePermission;
  if (query === 'granted' || probed || labelled) permission = 'granted';
  else if (query === 'denied') permission = 'denied';
  else permission = inputs.length + outputs.length > 0 ? 'prompt' : 'denied';
  return { inputs, outputs, permission };
}

/** The chosen device when it is still there (or nothing of its kind was found), else the system default. */
export function keptChoice(chosen: string | null, found: readonly VoiceDevice[]): string | null {
  if (chosen === null || found.length === 0) return chosen;
  return found.some((device) => device.deviceId === chosen) ? chosen : null;
}

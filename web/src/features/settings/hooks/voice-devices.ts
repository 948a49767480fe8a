// The device list kept fresh: on opening, on every device change, on a change
// of the microphone permission and on demand. A scan that ends after a newer
// one started is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useVoiceStore } from '../../../stores/voice-store';
import { keptChoice, microphoneStatus, scanDevices, type DeviceScan, type MediaAccess } from '../api/voice-devices';

export interface VoiceDevices {
  /** Null until the first scan ends. */
  readonly scan: DeviceScan | null;
  readonly refreshing: boolean;
  readonly refresh: () => void;
}

export function useVoiceDevices(access: MediaAccess): VoiceDevices {
  const [scan, setScan] = useState<DeviceScan | null>(null);
  // The first scan starts on opening.
  const [refreshing, setRefreshing] = useState(true);
  const latest = useRef(0);

  const rescan = useCallback(() => {
    const run = ++latest.current;
    void scanDevices(access).then((found) => {
      if (run !== latest.current) return;
      const voice = useVoiceStore.getState();
      const input = keptChoice(voice.audioInputDeviceId, found.inputs);
      if (input !== voice.audioInputDeviceId) voice.setAudioInputDeviceId(input);
      const output = keptChoice(voice.audioOutputDeviceId, found.outputs);
      if (output !== voice.audioOutputDeviceId) voice.setAudioOutputDeviceId(output);
      setScan(found);
      setRefreshing(false);
    });
  }, [access]);

  const refresh = useCallback(() => {
    setRefreshing(true);
    rescan();
  }, [rescan]);

  useEffect(() => {
    let live = true;
    let status: PermissionStatus | null = null;
    rescan();
    access.media?.addEventListener('devicechange', refresh);
    void microphoneStatus(access).then((found) => {
      if (!live || !found) return;
      status = found;
      status.addEventListener('change', refresh);
    });
    return () => {
      live = false;
      latest.current += 1;
      access.media?.removeEventListener('devicechange', refresh);
      status?.removeEventListener('change', refresh);
    };
  }, [access, rescan, refresh]);

  return { scan, refreshing, refresh };
}

// Push to talk and which microphone and speaker voice uses.
import { AudioLines, Mic, RefreshCw, Volume2, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import {
  Divider,
  KitButton,
  SettingRow,
  SettingSelect,
  SettingsFrame,
  ToggleRow,
  hintText,
} from '../../../components/settings-kit';
import { palette } from '../../../lib/kit';
import { usePlatformWords } from '../../../lib/native';
import { useVoiceStore } from '../../../stores/voice-store';
import { pageMedia, type MediaAccess, type VoiceDevice } from '../api/voice-devices';
import { useVoiceDevices } from '../hooks/voice-devices';

// Where the web view cannot send sound to a chosen device, a speaker choice would do nothing.
const canPickSpeaker = () => typeof HTMLMediaElement !== 'undefined' && 'setSinkId' in HTMLMediaElement.prototype;

function DeviceRow({
  label,
  icon: Icon,
  devices,
  value,
  onChange,
}: {
  label: string;
  icon: LucideIcon;
  devices: readonly VoiceDevice[];
  value: string | null;
  onChange: (id: string | null) => void;
}) {
  const options = [
    { value: '', label: 'System default' },
    ...devices.map((device) => ({ value: device.deviceId, label: device.label })),
  ];
  return (
    <SettingRow
      label={
        <span className="flex items-center gap-2">
          <Icon size={13} aria-hidden />
          {label}
        </span>
      }
    >
      <SettingSelect label={label} value={value ?? ''} options={options} onChange={(id) => onChange(id || null)} />
    </SettingRow>
  );
}

export function VoiceDevicesBlock({ access: given }: { readonly access?: MediaAccess }) {
  const [access] = useState(() => given ?? pageMedia());
  const { scan, refreshing, refresh } = useVoiceDevices(access);
  const words = usePlatformWords();
  const pushToTalk = useVoiceStore((state) => state.pushToTalk);
  const input = useVoiceStore((state) => state.audioInputDeviceId);
  const output = useVoiceStore((state) => state.audioOutputDeviceId);
  const { setPushToTalk, setAudioInputDeviceId, setAudioOutputDeviceId } = useVoiceStore.getState();
  const speakers = canPickSpeaker();

  let devices = null;
  if (scan?.permission === 'denied') {
    devices = (
      <p style={{ fontSize: 12.5, lineHeight: 1.5, color: palette.red }}>
        Microphone access is off. Allow it in {words.microphonePrivacyPath}, then refresh. If it's already allowed, quit
        and reopen Olvy OS to clear the cached decision.
      </p>
    );
  } else if (scan && scan.inputs.length + scan.outputs.length === 0) {
    devices = (
      <p style={hintText}>
        Only the system default is available. Connect a headset or a Bluetooth device to pick one here.
      </p>
    );
  } else if (scan) {
    devices = (
      <>
        <DeviceRow label="Microphone" icon={Mic} devices={scan.inputs} value={input} onChange={setAudioInputDeviceId} />
        {speakers && (
          <DeviceRow
            label="Speaker"
            icon={Volume2}
            devices={scan.outputs}
            value={output}
            onChange={setAudioOutputDeviceId}
          />
        )}
      </>
    );
  }

  return (
    <SettingsFrame
      title="Voice"
      icon={AudioLines}
      right={
        <KitButton small busy={refreshing} onClick={refresh} title="Refresh the device list">
          {!refreshing && <RefreshCw size={11} aria-hidden />}
          Refresh
        </KitButton>
      }
    >
      <ToggleRow
        label="Push to talk"
        hint="Press the spacebar to talk; press it again to stop."
        checked={pushToTalk}
        onChange={setPushToTalk}
      />
      <Divider />
      {devices}
    </SettingsFrame>
  );
}

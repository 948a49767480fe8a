import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useVoiceStore } from '../../../stores/voice-store';
import { scanDevices, type MediaAccess } from '../api/voice-devices';
import { VoiceDevicesBlock } from './voice-devices';

type Info = Pick<MediaDeviceInfo, 'deviceId' | 'label' | 'kind'>;

const mic = (deviceId: string, label = ''): Info => ({ deviceId, label, kind: 'audioinput' });
const speaker = (deviceId: string, label = ''): Info => ({ deviceId, label, kind: 'audiooutput' });

/** Media devices that answer as told, and can report a device change. */
function fakeMedia({
  devices = [] as Info[],
  probe = 'fails' as 'works' | 'fails',
  query = null as PermissionState | null,
}) {
  const events = new EventTarget();
  const state = { devices };
  const stop = vi.fn();
  const access: MediaAccess = {
    media: {
      getUserMedia: () =>
        probe === 'works'
          ? Promise.resolve({ getTracks: () => [{ stop }] } as unknown as MediaStream)
          : Promise.reject(new DOMException('No device', 'NotFoundError')),
      enumerateDevices: () => Promise.resolve(state.devices as MediaDeviceInfo[]),
      addEventListener: events.addEventListener.bind(events),
      removeEventListener: events.removeEventListener.bind(events),
    },
    permissions: {
      query: () =>
        query === null
          ? Promise.reject(new TypeError('Not supported'))
          : Promise.resolve(Object.assign(new EventTarget(), { state: query }) as unknown as PermissionStatus),
    },
  };
  const change = (next: Info[]) => {
    state.devices = next;
    events.dispatchEvent(new Event('devicechange'));
  };
  return { access, stop, change };
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('a device scan', () => {
  it('goes on after a failed probe and counts labelled devices as allowed', async () => {
    const { access } = fakeMedia({
      devices: [mic('default', 'Default'), mic('m1', 'Headset'), speaker('s1', 'Desk speakers')],
      query: 'prompt',
    });
    expect(await scanDevices(access)).toEqual({
      inputs: [{ deviceId: 'm1', label: 'Headset', kind: 'audioinput' }],
      outputs: [{ deviceId: 's1', label: 'Desk speakers', kind: 'audiooutput' }],
      permission: 'granted',
    });
    expect(warn).toHaveBeenCalledWith(
      '[voice] mic probe failed (continuing to enumerate):',
      'NotFoundError',
      'No device',
    );
  });

  it('stops the probe stream at once and names unlabelled devices by number', async () => {
    const { access, stop } = fakeMedia({ devices: [mic('m1'), mic('m2'), speaker('s1')], probe: 'works' });
    const scan = await scanDevices(access);
    expect(stop).toHaveBeenCalledOnce();
    expect(scan.inputs.map((device) => device.label)).toEqual(['Microphone 1', 'Microphone 2']);
    expect(scan.outputs.map((device) => device.label)).toEqual(['Speaker 1']);
    expect(scan.permission).toBe('granted');
  });

  it.each([
    ['a denied query', { query: 'denied' as const, devices: [mic('m1')] }, 'denied'],
    ['unlabelled devices and a query that asks', { query: 'prompt' as const, devices: [mic('m1')] }, 'prompt'],
    ['unlabelled devices and no query', { devices: [mic('m1')] }, 'prompt'],
    ['nothing listed and no query', {}, 'denied'],
    ['nothing listed and a query that asks', { query: 'prompt' as const }, 'denied'],
    ['a granted query and nothing listed', { query: 'granted' as const }, 'granted'],
  ])('with %s reads the permission as %s', async (_, given, permission) => {
    expect((await scanDevices(fakeMedia(given).access)).permission).toBe(permission);
  });

  it('logs a failed listing and finds no devices', async () => {
    const { access } = fakeMedia({ query: 'granted' });
    const failure = new Error('busy');
    access.media!.enumerateDevices = () => Promise.reject(failure);
    expect(await scanDevices(access)).toEqual({ inputs: [], outputs: [], permission: 'granted' });
    expect(warn).toHaveBeenCalledWith('[voice] enumerateDevices failed:', failure);
  });
});

describe('the voice devices block', () => {
  it('shows the denied text with the microphone path when nothing is labelled and the query says no', async () => {
    render(<VoiceDevicesBlock access={fakeMedia({ query: 'denied', devices: [mic('m1')] }).access} />);
    expect(
      await screen.findByText(/^Microphone access is off\. Allow it in .+ → Microphone, then refresh\./),
    ).toHaveTextContent("If it's already allowed, quit and reopen Olvy OS to clear the cached decision.");
    expect(screen.queryByRole('combobox')).toBeNull();
  });

  it('says only the system default is there when nothing is listed', async () => {
    render(<VoiceDevicesBlock access={fakeMedia({ query: 'granted' }).access} />);
    expect(
      await screen.findByText(
        'Only the system default is available. Connect a headset or a Bluetooth device to pick one here.',
      ),
    ).toBeInTheDocument();
  });

  it('lists the microphones and resets an unplugged choice on the next device change', async () => {
    useVoiceStore.getState().setAudioInputDeviceId('m2');
    const media = fakeMedia({ devices: [mic('m1', 'Built-in'), mic('m2', 'Headset')] });
    render(<VoiceDevicesBlock access={media.access} />);
    const select = await screen.findByRole('combobox', { name: 'Microphone' });
    expect([...select.querySelectorAll('option')].map((option) => option.textContent)).toEqual([
      'System default',
      'Built-in',
      'Headset',
    ]);
    expect(select).toHaveValue('m2');

    act(() => media.change([mic('m1', 'Built-in')]));
    await waitFor(() => expect(useVoiceStore.getState().audioInputDeviceId).toBeNull());
    expect(select).toHaveValue('');
  });

  it('keeps the choice while nothing of its kind is listed, and "Refresh" scans again', async () => {
    useVoiceStore.getState().setAudioInputDeviceId('m2');
    const media = fakeMedia({ query: 'granted', devices: [speaker('s1', 'Desk')] });
    render(<VoiceDevicesBlock access={media.access} />);
    const refresh = await screen.findByRole('button', { name: /Refresh/ });
    await waitFor(() => expect(refresh).toBeEnabled());
    expect(useVoiceStore.getState().audioInputDeviceId).toBe('m2');
    act(() => media.change([]));
    await act(async () => refresh.click());
    expect(await screen.findByText(/^Only the system default is available\./)).toBeInTheDocument();
  });
});

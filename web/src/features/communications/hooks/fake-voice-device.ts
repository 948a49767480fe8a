// A voice device that does what the test says: it records the calls placed,
// their tones, mutes and hang-ups, and raises the events the test emits.
import type { PhoneCall, PhoneCallEvent, VoiceDevice, VoiceDeviceFactory } from './voice-device';

type ErrorListener = (error: { readonly message?: string } | undefined) => void;

export class FakePhoneCall implements PhoneCall {
  readonly digits: string[] = [];
  readonly mutes: boolean[] = [];
  disconnected = false;
  private readonly listeners = new Map<string, ((error?: { message?: string }) => void)[]>();

  constructor(readonly to: string) {}

  on(event: PhoneCallEvent, listener: () => void): void;
  on(event: 'error', listener: ErrorListener): void;
  on(event: string, listener: ErrorListener): void {
    this.listeners.set(event, [...(this.listeners.get(event) ?? []), listener]);
  }
  mute(muted: boolean): void {
    this.mutes.push(muted);
  }
  sendDigits(digits: string): void {
    this.digits.push(digits);
  }
  disconnect(): void {
    this.disconnected = true;
    this.emit('disconnect');
  }
  emit(event: PhoneCallEvent | 'error', error?: { message?: string }): void {
    for (const listener of this.listeners.get(event) ?? []) listener(error);
  }
}

export class FakeVoiceDevice implements VoiceDevice {
  readonly calls: FakePhoneCall[] = [];
  registered = false;
  destroyed = false;
  /** Set to make the next connects fail with this error. */
  connectError: Error | null = null;

  register(): Promise<void> {
    this.registered = true;
    return Promise.resolve();
  }
  connect(to: string): Promise<PhoneCall> {
    if (this.connectError) return Promise.reject(this.connectError);
    const call = new FakePhoneCall(to);
    this.calls.push(call);
    return Promise.resolve(call);
  }
  destroy(): void {
    this.destroyed = true;
  }
}

/** A factory that hands out `device` and remembers the tokens it was given. */
export function fakeDeviceFactory(device: FakeVoiceDevice): VoiceDeviceFactory & { tokens: string[] } {
  const tokens: string[] = [];
  const factory = (token: string) => {
    tokens.push(token);
    return Promise.resolve(device as VoiceDevice);
  };
  return Object.assign(factory, { tokens });
}

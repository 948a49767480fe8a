// The telephony service's voice client, as the dialer needs it. The adapter in
// twilio-device.ts is the only place that touches the service's library.

export type PhoneCallEvent = 'ringing' | 'accept' | 'disconnect' | 'cancel';

/** One placed call. */
export interface PhoneCall {
  on(event: PhoneCallEvent, listener: () => void): void;
  on(event: 'error', listener: (error: { readonly message?: string } | undefined) => void): void;
  mute(muted: boolean): void;
  sendDigits(digits: string): void;
  disconnect(): void;
}

export interface VoiceDevice {
  register(): Promise<void>;
  /** Places a call with the single parameter "To". */
  connect(to: string): Promise<PhoneCall>;
  /** Ends any call in progress and lets the device go. */
  destroy(): void;
}

/** Makes a device from an access token, loading the client library on first use. */
export type VoiceDeviceFactory = (token: string) => Promise<VoiceDevice>;

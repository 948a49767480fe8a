// The voice client adapter over the telephony service's library, loaded only
// when a token exists, so the page never downloads it without one.
import type { PhoneCall, VoiceDevice, VoiceDeviceFactory } from './voice-device';

export const createTwilioDevice: VoiceDeviceFactory = async (token) => {
  const { Call, Device } = await import('@twilio/voice-sdk');
  const device = new Device(token, { logLevel: 1, codecPreferences: [Call.Codec.Opus, Call.Codec.PCMU] });
  const wrap = (call: InstanceType<typeof Call>): PhoneCall => ({
    on: (event: string, listener: (error?: { message?: string }) => void) => void call.on(event, listener),
    mute: (muted) => call.mute(muted),
    sendDigits: (digits) => call.sendDigits(digits),
    disconnect: () => call.disconnect(),
  });
  const adapted: VoiceDevice = {
    register: () => device.register(),
    connect: async (to) => wrap(await device.connect({ params: { To: to } })),
    destroy: () => device.destroy(),
  };
  return adapted;
};

import { describe, expect, it } from 'vitest';
import { createVoiceRoom } from './create-room';
import { hasWebRtc } from './voice-room';

describe('the room without WebRTC', () => {
  it('refuses to connect at once, and refuses to publish while not connected', async () => {
    expect(hasWebRtc()).toBe(false);
    const room = createVoiceRoom();
    await expect(room.connect('wss://rooms.test', 'token')).rejects.toThrow('RTCPeerConnection is missing');
    await expect(room.publishMicrophone()).rejects.toThrow('Room not connected');
    await expect(room.setMicrophoneEnabled(false)).rejects.toThrow('Room not connected');
    await expect(room.publishData('hi')).rejects.toThrow('Room not connected');
    await expect(room.disconnect()).resolves.toBeUndefined();
    expect(room.remoteAudioElements()).toEqual([]);
  });

  it('tells whether a page can make a peer connection', () => {
    expect(hasWebRtc({ RTCPeerConnection: function RTCPeerConnection() {} })).toBe(true);
    expect(hasWebRtc({})).toBe(false);
  });
});

// The cloud as the communications tests meet it unless a test says otherwise:
// no voice token, no calls, no agents, two voices, an empty test chat,
// no SMS threads.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const TEST_VOICES = [
  { id: 'v-ava', name: 'Ava', adjectives: 'warm, calm' },
  { id: 'v-maya', name: 'Maya', adjectives: 'bright, quick' },
];

export const handlers = [
  http.get(`${API_BASE}/communications/voice/token`, () => HttpResponse.json({})),
  http.get(`${API_BASE}/communications/calls`, () => HttpResponse.json({ calls: [] })),
  http.get(`${API_BASE}/communications/agent-config`, () =>
    HttpResponse.json({ all_properties: [], marketed_property_ids: [] }),
  ),
  http.patch(`${API_BASE}/communications/agent-config/:channel`, () => HttpResponse.json({})),
  http.get(`${API_BASE}/voices`, () => HttpResponse.json({ voices: TEST_VOICES })),
  http.delete(`${API_BASE}/communications/sms/test`, () => HttpResponse.json({ ok: true })),
  http.get(`${API_BASE}/communications/sms/threads`, () => HttpResponse.json({ threads: [] })),
];

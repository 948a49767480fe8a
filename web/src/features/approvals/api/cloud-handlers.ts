// The cloud as the approval views' tests meet it unless a test says otherwise:
// companions ask first, and every answer arrives. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [
  http.get(`${API_BASE}/user/tool-approval-config`, () => HttpResponse.json({ tier2_auto: false })),
  http.patch(`${API_BASE}/user/tool-approval-config`, async ({ request }) => HttpResponse.json(await request.json())),
  http.post(`${API_BASE}/tool-approvals/:approvalId`, () => HttpResponse.json({ ok: true })),
];

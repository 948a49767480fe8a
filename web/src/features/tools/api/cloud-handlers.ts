// The cloud as the tools view's tests meet it unless a test says otherwise: no
// tools yet and nothing has run. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [
  http.get(`${API_BASE}/functions`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/webhook-integrations`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/tools/audit-log`, () => HttpResponse.json({ entries: [] })),
];

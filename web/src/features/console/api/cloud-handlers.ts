// The cloud as the Console's tests meet it unless a test says otherwise: no
// connections, an empty catalogue and an empty library. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [
  http.get(`${API_BASE}/integrations`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/integrations/catalog`, () => HttpResponse.json({ toolkits: [] })),
  http.get(`${API_BASE}/library/overview`, () => HttpResponse.json({})),
];

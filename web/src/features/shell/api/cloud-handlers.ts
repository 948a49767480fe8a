// The cloud as the shell's tests meet it unless a test says otherwise: no
// dashboards, no modules, no tasks, every place report taken.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [
  http.get(`${API_BASE}/dashboards`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/tasks`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/modules/manifest`, () => HttpResponse.json({ modules: [] })),
  http.post(`${API_BASE}/active-context/update`, () => HttpResponse.json({ ok: true })),
];

// The cloud as the board's tests meet it unless a test says otherwise: every
// place report is taken. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [http.post(`${API_BASE}/active-context/update`, () => HttpResponse.json({ ok: true }))];

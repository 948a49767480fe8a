// The cloud as the sign-in tests meet it unless a test says otherwise: no
// account matches, and a signed-in user has no preferences. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [
  http.post(`${API_BASE}/auth/login`, () =>
    HttpResponse.json({ detail: 'Invalid email or password.' }, { status: 401 }),
  ),
  http.get(`${API_BASE}/user/preferences`, () => HttpResponse.json({})),
];

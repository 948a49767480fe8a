// The cloud as the home page's tests meet it unless a test says otherwise: a
// signed-in account with an empty workspace. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const sampleUser = { id: 'u-sample', name: 'Sam Sample', email: 'sam@sample.test', email_verified: true };

export const handlers = [
  http.get(`${API_BASE}/user/profile`, () => HttpResponse.json({ user: sampleUser })),
  http.get(`${API_BASE}/conversations`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/helpers`, () => HttpResponse.json([])),
  http.get(`${API_BASE}/world/regions`, () => HttpResponse.json([])),
];

// The cloud as the goals panel's tests meet it unless a test says otherwise:
// no goals yet. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [http.get(`${API_BASE}/goals`, () => HttpResponse.json([]))];

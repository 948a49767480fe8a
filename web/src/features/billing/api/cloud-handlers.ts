// The cloud as billing's tests, and the views that show the credits pill, meet
// it unless a test says otherwise: an empty wallet and nothing bought. Gathered
// by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

export const handlers = [
  http.get(`${API_BASE}/billing/costs`, () =>
    HttpResponse.json({ balance_credits: 0, granted_credits: 0, reports: [] }),
  ),
  http.get(`${API_BASE}/billing/wallet`, () => HttpResponse.json({ total_credits: 0 })),
  http.get(`${API_BASE}/billing/ledger`, () => HttpResponse.json({ drains: [] })),
  http.get(`${API_BASE}/billing/invoices`, () => HttpResponse.json({ invoices: [] })),
  http.get(`${API_BASE}/billing/payment-method`, () => HttpResponse.json(null)),
  http.get(`${API_BASE}/billing/credit-packs`, () => HttpResponse.json({ unit: 'credits', packs: [] })),
];

// Default answers for unit tests: the check-in already answered and the
// analytics notice already seen, so no card opens unless a test asks for one.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

const at = (path: string) => `${API_BASE}${path}`;

export const answeredConsent = {
  enabled: true,
  default_enabled: true,
  sale_share_opt_out: false,
  chosen: false,
  show_notice: false,
  notice_seen: true,
  allowed: true,
};

export const handlers = [
  http.get(at('/feedback/checkin'), () => HttpResponse.json({ answered: true, reward_credits: 500 })),
  http.get(at('/user/analytics-consent'), () => HttpResponse.json(answeredConsent)),
];

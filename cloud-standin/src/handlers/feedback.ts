// The check-in survey, the usage-analytics consent and support tickets. Every
// account starts with the survey answered and the notice seen, so only a test
// that switches them back on (PATCH /__control/user) meets either card.
import { randomUUID } from 'node:crypto';
import { objectBody, ok, refuse } from '../http';
import type { User } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const CHECKIN_REWARD_CREDITS = 500;
const CHECKIN_MESSAGE_MAX = 2000;
const SUPPORT_CATEGORIES = new Set(['bug', 'feature', 'billing', 'other']);

export function analyticsConsent(user: User): Record<string, boolean> {
  const f = user.feedback;
  return {
    enabled: f.analyticsEnabled,
    default_enabled: true,
    sale_share_opt_out: f.saleShareOptOut,
    chosen: f.analyticsChosen,
    show_notice: !f.analyticsNoticeSeen,
    notice_seen: f.analyticsNoticeSeen,
    allowed: f.analyticsEnabled && !f.saleShareOptOut,
  };
}

function updateConsent(call: CallContext) {
  const { user } = callerOf(call);
  const fields = objectBody(call.body);
  const unknown = Object.keys(fields).filter((key) => key !== 'enabled' && key !== 'notice_seen');
  if (unknown.length > 0) refuse(400, `Unknown field: ${unknown.join(', ')}.`);
  if (fields.enabled !== undefined && typeof fields.enabled !== 'boolean') refuse(400, 'enabled is true or false.');
  if (fields.notice_seen !== undefined && fields.notice_seen !== true) refuse(400, 'notice_seen can only be true.');
  if (typeof fields.enabled === 'boolean') {
    user.feedback.analyticsEnabled = fields.enabled;
    user.feedback.analyticsChosen = true;
    user.feedback.analyticsNoticeSeen = true;
  }
  if (fields.notice_seen === true) user.feedback.analyticsNoticeSeen = true;
  return ok(analyticsConsent(user));
}

function submitCheckin(call: CallContext) {
  const { user } = callerOf(call);
  const fields = objectBody(call.body);
  const { rating, message = '' } = fields;
  if (typeof rating !== 'number' || !Number.isInteger(rating) || rating < 1 || rating > 5) {
    refuse(400, 'The rating is a whole number from 1 to 5.');
  }
  if (typeof message !== 'string' || message.length > CHECKIN_MESSAGE_MAX) {
    refuse(400, `The message is text of at most ${CHECKIN_MESSAGE_MAX} characters.`);
  }
  // The reward is granted once: a second answer is taken but earns nothing.
  const granted = user.feedback.checkinAnswered ? 0 : CHECKIN_REWARD_CREDITS;
  user.feedback.checkinAnswered = true;
  return ok({ granted_credits: granted });
}

function submitTicket(call: CallContext) {
  callerOf(call);
  const fields = objectBody(call.body);
  const { category, subject, body } = fields;
  if (typeof category !== 'string' || !SUPPORT_CATEGORIES.has(category)) {
    refuse(400, 'The category is bug, feature, billing or other.');
  }
  for (const [name, value] of [
    ['subject', subject],
    ['body', body],
  ] as const) {
    if (typeof value !== 'string' || value.trim() === '') refuse(400, `Give the ticket a ${name}.`);
  }
  return ok({ id: randomUUID(), status: 'open' }, 201);
}

export const feedbackHandlers: HandlerTable = {
  'feedback.checkinStatus': {
    handle: (call) =>
      ok({ answered: callerOf(call).user.feedback.checkinAnswered, reward_credits: CHECKIN_REWARD_CREDITS }),
  },
  'feedback.submitCheckin': { handle: submitCheckin },
  'user.getAnalyticsConsent': { handle: (call) => ok(analyticsConsent(callerOf(call).user)) },
  'user.updateAnalyticsConsent': { handle: updateConsent },
  'support.submitTicket': { handle: submitTicket },
};

// Sign-in, the signed-in user's own settings, and first-run calls.
import { op, optionalRecord, record, type CloudTransport, type RequestParts } from './core';

const open = { signIn: false } as const;

/** The sign-in answer: a session, or a multi-factor step with its one-time token. */
export interface LoginAnswer {
  readonly jwt?: string;
  readonly refresh_token?: string;
  readonly user?: Record<string, unknown>;
  readonly mfa_required?: boolean;
  readonly mfa_setup_required?: boolean;
  readonly mfa_token?: string;
}

async function logoutParts(transport: CloudTransport): Promise<RequestParts> {
  const refreshToken = await transport.refreshToken();
  return refreshToken ? { body: { refresh_token: refreshToken } } : {};
}

export const auth = {
  signup: op('POST', '/auth/signup', record, open),
  login: op('POST', '/auth/login', record, {
    signIn: false,
    after: (answer) => answer as LoginAnswer,
  }),
  verify: op('GET', '/auth/verify/{token}', undefined, open),
  refresh: op('POST', '/auth/refresh', record, open),
  forgotPassword: op('POST', '/auth/forgot-password', record, open),
  resetPassword: op('POST', '/auth/reset-password', record, open),
  changePassword: op('POST', '/auth/change-password', record),
  // Sent after the page has forgotten the session: the refresh token names the session, no bearer.
  logout: op('POST', '/auth/logout', undefined, { signIn: false, prepare: logoutParts }),
  getBranding: op('GET', '/auth/branding/{slug}', undefined, open),
  mfaSetup: op('POST', '/auth/mfa/setup'),
  mfaConfirm: op('POST', '/auth/mfa/confirm', record),
  mfaVerify: op('POST', '/auth/mfa/verify', record, open),
  mfaDisable: op('POST', '/auth/mfa/disable', record),
  mfaEmailCode: op('POST', '/auth/mfa/email-code', record, open),
};

export const user = {
  getProfile: op('GET', '/user/profile'),
  updateProfile: op('PATCH', '/user/profile', record),
  getPreferences: op('GET', '/user/preferences'),
  updatePreferences: op('PATCH', '/user/preferences', record),
  getUsage: op('GET', '/user/usage'),
  getConsent: op('GET', '/user/consent'),
  updateConsent: op('PATCH', '/user/consent', record),
  getAnalyticsConsent: op('GET', '/user/analytics-consent'),
  updateAnalyticsConsent: op('PATCH', '/user/analytics-consent', record),
  getNotifications: op('GET', '/user/notifications'),
  updateNotifications: op('PATCH', '/user/notifications', record),
  getToolApprovalConfig: op('GET', '/user/tool-approval-config'),
  updateToolApprovalConfig: op('PATCH', '/user/tool-approval-config', record),
  getConfigExport: op('GET', '/user/config-export', (includeHistory: boolean = false) => ({
    query: includeHistory ? { include_history: true } : undefined,
  })),
  deleteAccount: op('DELETE', '/user/account'),
  exportData: op('GET', '/user/data-export'),
};

export const onboarding = {
  activateTeam: op('POST', '/onboarding/activate-team', record),
  submitInterests: op('POST', '/onboarding/interests', record),
  getStatus: op('GET', '/onboarding/status'),
  triggerFirstMessage: op('POST', '/onboarding/first-message', optionalRecord),
  ensureOlvy: op('POST', '/onboarding/ensure-olvy'),
};

export const feedback = {
  checkinStatus: op('GET', '/feedback/checkin'),
  submitCheckin: op('POST', '/feedback/checkin', record),
};

export const referral = {
  myInvite: op('GET', '/referral'),
};

export const interviews = {
  startOnboarding: op('POST', '/interviews/onboarding/start'),
  respond: op('POST', '/interviews/onboarding/respond', record),
  getState: op('GET', '/interviews/onboarding/state'),
  startCapabilityMapping: op('POST', '/interviews/capability-mapping/start'),
  startBehavior: op('POST', '/interviews/behavior/start'),
  resume: op('GET', '/interviews/{interviewId}'),
  complete: op('POST', '/interviews/{interviewId}/complete'),
};

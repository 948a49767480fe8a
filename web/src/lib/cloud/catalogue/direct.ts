// Cloud calls that the interface makes outside the namespaces of the catalogue
// proper: the remote action bridge, the e-mail confirmation gate, the
// what's-new check, the answers to tool approvals, the outcome of local background jobs, the business modules' manifest and the browser answers of the Claude Code wrappers. Kept here so the stand-in serves exactly these paths too.
import { op, record } from './core';

export interface DeviceRegistration {
  readonly device_id: string;
  readonly name: string;
  readonly platform: string;
}

export interface LocalActionResult {
  readonly request_id: string;
  readonly result: unknown;
  readonly error: string | null;
}

/** The claim answer: what to run, and for which companion. */
export interface LocalActionClaim {
  readonly verb: string;
  readonly args?: Record<string, unknown>;
  readonly helper_name?: string;
}

export const localActions = {
  register: op('POST', '/local-actions/register', (device: DeviceRegistration) => ({ body: device })),
  claim: op('POST', '/local-actions/claim', (handle: string) => ({ body: { handle } }), {
    after: (answer) => answer as LocalActionClaim,
  }),
  result: op('POST', '/local-actions/result', (outcome: LocalActionResult) => ({ body: outcome })),
};

export const emailVerification = {
  confirm: op('POST', '/auth/verify-email', (code: string) => ({ body: { code } })),
  resend: op('POST', '/auth/verify-email/resend'),
};

export const updates = {
  latestManifest: op('GET', '/update/latest.json', (src?: string) => ({ query: { src: src || undefined } }), {
    signIn: false,
    noCache: true,
  }),
};

/** What the native Claude Code wrappers ask the cloud outside the desktop shell. */
export const claudeCode = {
  connection: op('GET', '/dev/claude-code/connection'),
  test: op('POST', '/dev/claude-code/test'),
};

/** Where a background job run on the user's own Claude Code tool reports its outcome. */
export const byoSubBackground = {
  result: op('POST', '/conversations/byo-sub/background-result', record),
};

/** The user's answer to a companion's request to run a tool. */
export const toolApprovals = {
  answer: op('POST', '/tool-approvals/{approvalId}', (approved: boolean) => ({ body: { approved } })),
};

/** A companion's conversation context dropped, so its next turn starts clean. */
export const freshStart = {
  start: op('POST', '/helpers/{helperId}/fresh-start'),
};

/** The business modules the account may open, with their navigation items. */
export const modules = {
  manifest: op('GET', '/modules/manifest'),
};

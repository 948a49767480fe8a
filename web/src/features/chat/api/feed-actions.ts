// What the feed's chips and cards ask of the cloud.
import { answerApproval } from '../../../lib/approvals/answer-approval';
import { api } from '../../../lib/cloud/api';
import { cloudClient } from '../../../lib/cloud/cloud-client';
import { openSignInWindow, signInEnv, type ConnectReply } from '../../../lib/sign-in-window';

/** The cloud path an "api_call" chip posts: the part after "/api/" when the target holds it. */
export function artifactCallPath(target: string): string {
  const at = target.indexOf('/api/');
  const path = at >= 0 ? target.slice(at + '/api'.length) : target;
  return path.startsWith('/') ? path : `/${path}`;
}

/** Posts an "api_call" chip's target to the cloud; failures are the cloud's to report, not the chip's. */
export async function runArtifactCall(target: string): Promise<void> {
  await cloudClient.apiFetch(artifactCallPath(target), { method: 'POST' }).catch(() => {});
}

/** The connect card's "Connect": the sign-in window in the app, the "olvy-oauth" popup in a browser. */
export async function connectFromCard(toolkit: string, displayName: string): Promise<void> {
  await openSignInWindow(
    { toolkit, caller: 'card', displayName },
    signInEnv({
      connect: (id) => api.integrations.connect<ConnectReply>(id),
      listIntegrations: () => api.integrations.list<unknown>(),
    }),
  ).catch(() => {});
}

/** An approval answered in the step trail: the cards' one answer function; a failure leaves the step waiting. */
export async function answerInline(approvalId: string, approve: boolean): Promise<void> {
  await answerApproval(approvalId, approve).catch(() => {});
}

// The cloud calls of the check-in survey and the support dialog.
import { api, directApi, type SupportTicket } from '../../../lib/cloud/api';

export type { SupportCategory } from '../../../lib/cloud/api';

export interface CheckinStatus {
  readonly answered: boolean;
  readonly rewardCredits: number;
}

const DEFAULT_REWARD = 500;

/** The survey's state; an answer without `answered` false counts as answered, so no card opens by mistake. */
export async function fetchCheckinStatus(): Promise<CheckinStatus> {
  const answer = (await api.feedback.checkinStatus()) as { answered?: unknown; reward_credits?: unknown } | null;
  return {
    answered: answer?.answered !== false,
    rewardCredits: typeof answer?.reward_credits === 'number' ? answer.reward_credits : DEFAULT_REWARD,
  };
}

/** The credits granted for the answer (0 when none). */
export async function submitCheckin(rating: number, message: string): Promise<number> {
  const answer = (await api.feedback.submitCheckin({ rating, message })) as { granted_credits?: unknown } | null;
  return typeof answer?.granted_credits === 'number' ? answer.granted_credits : 0;
}

export const submitSupportTicket = (ticket: SupportTicket) => directApi.support.submitTicket(ticket);

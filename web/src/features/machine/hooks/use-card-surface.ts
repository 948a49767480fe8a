// Business workspaces get consent cards as toasts; everyone else in the card stack.
import { decodeClaims } from '../../../lib/cloud/session-token';
import { useAuthStore } from '../../../stores/auth-store';

export type CardSurface = 'toast' | 'stack';

export function useCardSurface(): CardSurface {
  return useAuthStore((state) => (decodeClaims(state.jwt)?.tenant_type === 'business' ? 'toast' : 'stack'));
}

// Business workspaces get consent cards as toasts; everyone else in the card stack.
import { useIsBusiness } from '../../../lib/cloud/use-is-business';

export type CardSurface = 'toast' | 'stack';

export function useCardSurface(): CardSurface {
  return useIsBusiness() ? 'toast' : 'stack';
}

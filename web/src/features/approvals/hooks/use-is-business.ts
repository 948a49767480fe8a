import { decodeClaims } from '../../../lib/cloud/session-token';
import { useAuthStore } from '../../../stores/auth-store';

/** The JWT's tenant type is "business"; every other workspace is personal. */
export function useIsBusiness(): boolean {
  return useAuthStore((state) => decodeClaims(state.jwt)?.tenant_type === 'business');
}

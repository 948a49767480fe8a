import { decodeClaims } from '../../../lib/cloud/session-token';
import { useAuthStore } from '../../../stores/auth-store';

/** The session token's tenant type is "business"; every other workspace is personal. */
export const useIsBusiness = (): boolean =>
  useAuthStore((state) => decodeClaims(state.jwt)?.tenant_type === 'business');

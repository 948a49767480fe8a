import { useAuthStore } from '../../stores/auth-store';
import { isBusinessToken } from './session-token';

/** Whether the signed-in workspace is a business one; every other workspace is personal. */
export const useIsBusiness = (): boolean => useAuthStore((state) => isBusinessToken(state.jwt));

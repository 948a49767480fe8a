import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useAuthStore } from '../../stores/auth-store';
import { makeJwt } from '../../test/cloud';
import { useIsBusiness } from './use-is-business';

describe('whether the workspace is a business one', () => {
  it.each([
    ['a business token', makeJwt({ tenant_type: 'business' }), true],
    ['a personal token', makeJwt({ tenant_type: 'personal' }), false],
    ['a token without a tenant type', makeJwt({ sub: 'u1' }), false],
    ['an unreadable token', 'not-a-token', false],
    ['no token', null, false],
  ])('%s: %s', (_case, jwt, business) => {
    useAuthStore.setState({ jwt });
    expect(renderHook(() => useIsBusiness()).result.current).toBe(business);
  });

  it('follows a new session token', () => {
    useAuthStore.setState({ jwt: makeJwt({ tenant_type: 'personal' }) });
    const { result } = renderHook(() => useIsBusiness());
    act(() => useAuthStore.setState({ jwt: makeJwt({ tenant_type: 'business' }) }));
    expect(result.current).toBe(true);
  });
});

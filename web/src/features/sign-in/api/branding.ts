import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { webAddress } from '../../../lib/safe-links';
import { signInKeys } from './keys';

/** A business workspace's sign-in look. */
export interface Branding {
  readonly org_name: string;
  readonly logo_url: string | null;
  readonly powered_by: boolean;
}

export async function fetchBranding(slug: string): Promise<Branding> {
  const answer = await api.auth.getBranding<Record<string, unknown>>(slug);
  const record = typeof answer === 'object' && answer !== null ? answer : {};
  return {
    org_name: typeof record.org_name === 'string' ? record.org_name : slug,
    logo_url: webAddress(record.logo_url),
    powered_by: record.powered_by === true,
  };
}

export const brandingQuery = (slug: string) =>
  queryOptions({ queryKey: signInKeys.branding(slug), queryFn: () => fetchBranding(slug), retry: false });

export const useBranding = (slug: string) => useQuery(brandingQuery(slug));

import { queryOptions, useQuery } from '@tanstack/react-query';
import { getAppVersion } from '../../../lib/native';
import { shellKeys } from './keys';

/** The running app's version; empty when the shell cannot say. */
export async function fetchAppVersion(): Promise<string> {
  try {
    const version = await getAppVersion();
    return typeof version === 'string' ? version : '';
  } catch {
    return '';
  }
}

export const appVersionQuery = () =>
  queryOptions({ queryKey: shellKeys.version, queryFn: fetchAppVersion, staleTime: Infinity, retry: false });
export const useAppVersion = () => useQuery(appVersionQuery()).data ?? '';

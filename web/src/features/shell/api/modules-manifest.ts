import { queryOptions, useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { readModules, type ManifestModule } from '../hooks/shell-rules';
import { shellKeys } from './keys';

/** The account's modules; a failed request gives none. */
export async function fetchModules(): Promise<ManifestModule[]> {
  try {
    const answer = await directApi.modules.manifest<{ modules?: unknown }>();
    return readModules(answer?.modules);
  } catch {
    return [];
  }
}

// Asked once per page, and only when the user record carries no modules.
export const modulesQuery = () =>
  queryOptions({ queryKey: shellKeys.modules, queryFn: fetchModules, staleTime: Infinity, retry: false });
export const useManifestModules = (enabled: boolean) => useQuery({ ...modulesQuery(), enabled });

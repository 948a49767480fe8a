import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { conversationsQuery } from '../api/conversations';
import { profileQuery } from '../api/profile';
import { teamQuery } from '../api/team';

/** Asks the cloud again for everything the page shows, all at once. */
export function useRefreshHome(): () => Promise<void> {
  const queryClient = useQueryClient();
  return useCallback(async () => {
    await Promise.all(
      [profileQuery(), conversationsQuery(), teamQuery()].map(({ queryKey }) => queryClient.invalidateQueries({ queryKey })),
    );
  }, [queryClient]);
}

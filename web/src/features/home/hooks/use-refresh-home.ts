import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { currentUserKey, homeKeys } from '../api/keys';

/** Asks the cloud again for everything the page shows, all at once. */
export function useRefreshHome(): () => Promise<void> {
  const queryClient = useQueryClient();
  return useCallback(async () => {
    await Promise.all(
      [currentUserKey, homeKeys.conversations, homeKeys.team].map((queryKey) =>
        queryClient.invalidateQueries({ queryKey }),
      ),
    );
  }, [queryClient]);
}

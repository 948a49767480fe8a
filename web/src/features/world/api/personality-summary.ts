// A companion's personality summary, read from the team's one helpers query
// (fresher here than elsewhere: the card is looked at, not glanced at).
import { useQuery } from '@tanstack/react-query';
import { helpersQuery, type Helper } from '../../../lib/cloud/helpers';

export const CARD_STALE_MS = 5_000;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Companion ids are UUIDs; the placeholder roster's ids are not and are never asked about. */
export const isCompanionId = (id: string) => UUID.test(id);

export function summaryOf(helpers: readonly Helper[], id: string): string {
  const record = helpers.find((helper) => helper.id === id) as { personality_summary?: unknown } | undefined;
  const summary = record?.personality_summary;
  return typeof summary === 'string' ? summary.trim() : '';
}

export function usePersonalitySummary(id: string, enabled: boolean) {
  return useQuery({
    ...helpersQuery(),
    staleTime: CARD_STALE_MS,
    refetchOnWindowFocus: true,
    enabled: enabled && isCompanionId(id),
    select: (helpers: Helper[]) => summaryOf(helpers, id),
  });
}

// Which dashboard a dashboard view shows: the one it was opened with, else the
// stored one, read again on every redraw so a newly stored id takes over.
import { ACTIVE_DASHBOARD_KEY, pageStorage } from '../../../lib/page/page-storage';

export function useDashboardId(given: string | undefined): string | null {
  const id = given ?? pageStorage.get(ACTIVE_DASHBOARD_KEY);
  return id === '' ? null : id;
}

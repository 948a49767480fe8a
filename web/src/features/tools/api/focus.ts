import { useEffect } from 'react';
import { reportFocus } from '../../../lib/cloud/report-focus';

/** Reports the user's place each time it changes. */
export function useReportFocus(path: string): void {
  useEffect(() => void reportFocus(path), [path]);
}

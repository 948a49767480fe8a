// Where the user is, told to the cloud so the assistant knows what "this" means.
import { useEffect } from 'react';
import { api } from './api';

/** Reports the user's focus; a refusal changes nothing, since nothing waits on it. */
export async function reportFocus(focusPath: string): Promise<void> {
  try {
    await api.activeContext.update({ focus_type: 'conversation', focus_path: focusPath });
  } catch {
    // The place is a hint for the assistant.
  }
}

/** Reports the user's focus each time it changes. */
export function useReportFocus(focusPath: string): void {
  useEffect(() => void reportFocus(focusPath), [focusPath]);
}

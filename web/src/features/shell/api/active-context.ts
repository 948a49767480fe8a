import { useMutation } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

/** Tells the cloud where the user is. */
export async function reportPlace(text: string): Promise<void> {
  await api.activeContext.update({ focus_type: 'conversation', focus_path: text });
}

// A failed report is nobody's concern: its own (empty) error handler keeps the failure notice away.
export const useReportPlace = () => useMutation({ mutationFn: reportPlace, retry: false, onError: () => {} });

import { useMutation } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

/** Tells the cloud where the user is; the outcome is not shown. */
export async function reportPlace(text: string): Promise<void> {
  await api.activeContext.update({ focus_type: 'conversation', focus_path: text });
}

export const useReportPlace = () => useMutation({ mutationFn: reportPlace, retry: false });

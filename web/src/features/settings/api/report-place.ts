// The settings page reports which section the user is in; the outcome is nobody's concern.
import { useMutation } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

export async function reportSettingsPlace(label: string): Promise<void> {
  await api.activeContext.update({ focus_type: 'conversation', focus_path: `Settings → ${label}` });
}

export const useReportSettingsPlace = () =>
  useMutation({ mutationFn: reportSettingsPlace, retry: false, onError: () => {} });

// "Download my data": everything the cloud holds for the user, as one JSON file.
import { useMutation } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { exportToPath, isDesktopShell, pickSavePath } from '../../../lib/native';

export const EXPORT_FILE_NAME = 'olvy-data-export.json';

function downloadInBrowser(json: string) {
  const address = URL.createObjectURL(new Blob([json], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = EXPORT_FILE_NAME;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(address);
}

/** Saves the export where the user chooses; a cancelled save dialog ends quietly. */
export async function exportMyData(): Promise<void> {
  const json = JSON.stringify(await api.user.exportData<unknown>(), null, 2);
  if (!isDesktopShell()) {
    downloadInBrowser(json);
    return;
  }
  const grant = await pickSavePath(EXPORT_FILE_NAME);
  if (!grant) return;
  await exportToPath(json, EXPORT_FILE_NAME, grant);
}

export function useExportMyData() {
  return useMutation({
    mutationFn: exportMyData,
    // The block shows its own error line.
    onError: (error) => console.error('Data export failed:', error),
  });
}

// The release notes of the running version, shown once after an update.
import { getAppVersion } from '../../../lib/native';
import { WHATSNEW_SEEN_KEY, pageStorage } from '../../../lib/page/page-storage';
import { fetchLatestManifest } from '../api/latest-manifest';
import type { UpdateInfo } from '../update-info';

/** Shows the running version's notes unless they were seen; silent on every failure. */
export async function checkWhatsNew(show: (info: UpdateInfo) => void): Promise<void> {
  try {
    const version = await getAppVersion();
    if (pageStorage.get(WHATSNEW_SEEN_KEY) === version) return;
    const manifest = await fetchLatestManifest();
    if (!manifest || manifest.version !== version) return;
    pageStorage.set(WHATSNEW_SEEN_KEY, version);
    const notes = typeof manifest.notes === 'string' ? manifest.notes.trim() : '';
    if (!notes) return;
    const date = typeof manifest.pub_date === 'string' ? manifest.pub_date : '';
    show({ kind: 'whatsnew', version, notes, date, install: async () => {} });
  } catch (error) {
    console.warn("[updater] what's-new check failed:", error);
  }
}

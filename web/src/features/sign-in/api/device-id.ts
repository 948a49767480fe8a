// The password sign-in names the device it signs in from. This id is the
// sign-in page's own, kept in page storage; the desktop's id for local actions
// is another one, kept in the keychain.
import { DEVICE_ID_KEY, pageStorage } from '../../../lib/page/page-storage';

export function signInDeviceId(): string {
  const known = pageStorage.get(DEVICE_ID_KEY);
  if (known) return known;
  const made = crypto.randomUUID();
  pageStorage.set(DEVICE_ID_KEY, made);
  return made;
}

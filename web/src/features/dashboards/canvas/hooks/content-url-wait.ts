// After an upload the cloud's address of the file arrives a little later: it
// is asked for every 2 s, at most 15 times, failed tries ignored.
import type { Clock } from '../../../../lib/clock';

export const CONTENT_URL_TRIES = 15;
export const CONTENT_URL_EVERY_MS = 2000;

export function waitForContentUrl(clock: Clock, fetchUrl: () => Promise<string>, onUrl: (url: string) => void): void {
  let tries = 0;
  const attempt = async () => {
    tries += 1;
    let url = '';
    try {
      url = await fetchUrl();
    } catch {
      // Not there yet; the next try may find it.
    }
    if (url !== '') onUrl(url);
    else if (tries < CONTENT_URL_TRIES) clock.setTimeout(() => void attempt(), CONTENT_URL_EVERY_MS);
  };
  clock.setTimeout(() => void attempt(), CONTENT_URL_EVERY_MS);
}

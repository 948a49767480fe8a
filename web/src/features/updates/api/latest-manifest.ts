import { directApi } from '../../../lib/cloud/api';

/** The fields of the update manifest the what's-new check reads. */
export interface LatestManifest {
  readonly version?: unknown;
  readonly notes?: unknown;
  readonly pub_date?: unknown;
}

/** The cloud's update manifest, asked for as the what's-new check ("src=whatsnew"), without sign-in. */
export async function fetchLatestManifest(): Promise<LatestManifest | null> {
  const answer = await directApi.updates.latestManifest<LatestManifest>('whatsnew');
  return typeof answer === 'object' && answer !== null ? answer : null;
}

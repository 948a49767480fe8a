// Outside the desktop shell the interface does not sign people in itself: the
// browser goes to the product's public web site. Without that setting (a
// development build in a browser) the sign-in page is shown instead.
import { BASE_URL } from '../cloud/cloud-client';

/** The public web site's address, or null when the build names none. */
export function publicSiteUrl(): string | null {
  const configured = import.meta.env?.VITE_OLVY_PUBLIC_SITE_URL;
  return typeof configured === 'string' && configured !== '' ? configured : null;
}

export function leaveForPublicSite(url: string): void {
  window.location.assign(url);
}

export interface SiteSettings {
  readonly VITE_OLVY_SIGNUP_URL?: string;
  readonly VITE_OLVY_PUBLIC_SITE_URL?: string;
}

const named = (value: unknown): value is string => typeof value === 'string' && value !== '';

/**
 * Where a new account is made (the "Create one" link): the build's own
 * setting, else the public web site's sign-up page, else the cloud's own
 * "/signup" page.
 */
export function accountCreationUrl(
  settings: SiteSettings = import.meta.env ?? {},
  cloudOrigin: string = BASE_URL,
): string {
  if (named(settings.VITE_OLVY_SIGNUP_URL)) return settings.VITE_OLVY_SIGNUP_URL;
  for (const base of [settings.VITE_OLVY_PUBLIC_SITE_URL, cloudOrigin]) {
    if (!named(base)) continue;
    try {
      return new URL('/signup', base).href;
    } catch {
      // Not an address: the next one.
    }
  }
  return `${cloudOrigin}/signup`;
}

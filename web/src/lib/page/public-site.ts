// Outside the desktop shell the interface does not sign people in itself: the
// browser goes to the product's public web site. Without that setting (a
// development build in a browser) the sign-in page is shown instead.

/** The public web site's address, or null when the build names none. */
export function publicSiteUrl(): string | null {
  const configured = import.meta.env?.VITE_OLVY_PUBLIC_SITE_URL;
  return typeof configured === 'string' && configured !== '' ? configured : null;
}

export function leaveForPublicSite(url: string): void {
  window.location.assign(url);
}

/**
 * Where a new account is made (the "Create one" link): the build's own
 * setting, else the public web site's sign-up page; null when the build names
 * neither (a development build).
 */
export function accountCreationUrl(): string | null {
  const configured = import.meta.env?.VITE_OLVY_SIGNUP_URL;
  if (typeof configured === 'string' && configured !== '') return configured;
  const site = publicSiteUrl();
  if (site === null) return null;
  try {
    return new URL('/signup', site).href;
  } catch {
    return null;
  }
}

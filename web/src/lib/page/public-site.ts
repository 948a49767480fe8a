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

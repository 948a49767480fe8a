// Site icons from a public favicon service, for integrations and cards.

/** The address of the icon of `domain` at `size` pixels. */
export function faviconUrl(domain: string, size = 64): string {
  return `https://www.google.com/s2/favicons?domain=${encodeURIComponent(domain)}&sz=${size}`;
}

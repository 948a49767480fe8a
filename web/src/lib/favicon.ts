// Site icons from a public favicon service, for integrations and cards.

/** The address of the icon of `domain` at `size` pixels. */
export function faviconUrl(domain: string, size = 64): string {
  return `https://www.google.com/s2/favicons?domain=${encodeURIComponent(domain)}&sz=${size}`;
}

/** A toolkit's logo: its own, else the site icon of "<toolkit>.com" at 256 pixels. */
export const toolkitLogoUrl = (toolkit: string, logo: string | null): string =>
  logo ?? faviconUrl(`${toolkit}.com`, 256);

/** Logo addresses that failed to load in this page; every card shows a letter for them instead. */
export const failedLogos = new Set<string>();

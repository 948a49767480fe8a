// A connected world's colour, drawn wherever the world shows: the portals page and the knowledge sidebar.

export const PORTAL_PALETTE = [
  '#e06c75',
  '#61afef',
  '#c678dd',
  '#56b6c2',
  '#e5c07b',
  '#98c379',
  '#d19a66',
  '#be5046',
  '#7ec8e3',
  '#c3a6ff',
] as const;

/** A portal's colour: the same id always gives the same one. */
export function portalColor(id: string): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return PORTAL_PALETTE[Math.abs(h) % PORTAL_PALETTE.length] ?? PORTAL_PALETTE[0];
}

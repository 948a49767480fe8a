// Finds theme variables that hold a bare HSL triple and the places that use
// one without wrapping it in hsl() or hsla().

const declaration = /--([\w-]+)\s*:\s*(-?[\d.]+)(deg)?\s+[\d.]+%\s+[\d.]+%\s*(?=[;}])/g;
const use = /var\(\s*--([\w-]+)\s*(?:,[^)]*)?\)/g;

/** The names (without "--") of the variables declared as an HSL triple. */
export function tripleVariables(css: string): Set<string> {
  return new Set(Array.from(css.matchAll(declaration), (match) => match[1] ?? ''));
}

export interface BareUse {
  readonly line: number;
  readonly use: string;
}

/** Every `var(--x)` of a triple variable not directly inside hsl( or hsla(. */
export function bareTripleUses(text: string, triples: ReadonlySet<string>): BareUse[] {
  const found: BareUse[] = [];
  for (const match of text.matchAll(use)) {
    if (!triples.has(match[1] ?? '')) continue;
    const before = text.slice(0, match.index);
    if (/hsla?\(\s*$/.test(before)) continue;
    found.push({ line: before.split('\n').length, use: match[0] });
  }
  return found;
}

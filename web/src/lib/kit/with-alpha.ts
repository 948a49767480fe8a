// One colour at another opacity, for the colour forms the kit's tokens use.

const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i;
const RGB = /^rgba?\(\s*([^,()]+?)\s*,\s*([^,()]+?)\s*,\s*([^,()]+?)\s*(?:,[^()]*)?\)$/i;

/**
 * "#rgb" and "#rrggbb" (any case) and rgb()/rgba() strings as rgba() with
 * `alpha`; the channels of an rgb string are copied as written. Anything else
 * comes back unchanged.
 */
export function withAlpha(color: string, alpha: number): string {
  const text = color.trim();
  const hex = HEX.exec(text)?.[1];
  if (hex) {
    const full = hex.length === 3 ? [...hex].map((digit) => digit + digit).join('') : hex;
    const [r, g, b] = [0, 2, 4].map((at) => parseInt(full.slice(at, at + 2), 16));
    return `rgba(${r}, ${g}, ${b}, ${alpha})`;
  }
  const rgb = RGB.exec(text);
  if (rgb) return `rgba(${rgb[1]}, ${rgb[2]}, ${rgb[3]}, ${alpha})`;
  return color;
}

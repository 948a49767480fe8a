// A category's shape as a small glyph, lit (glowing) when its filter is on.
import { withAlpha } from '../../../lib/kit';
import { DIAMOND_PATH, GLYPH_LIT, GLYPH_UNLIT, HEX_PATH, type GlyphShape } from '../lib/hud-model';

export function ShapeGlyph({
  shape,
  lit,
  color,
}: {
  readonly shape: GlyphShape;
  readonly lit: boolean;
  readonly color?: string;
}) {
  const fill = color ?? (lit ? GLYPH_LIT : GLYPH_UNLIT);
  return (
    <svg
      aria-hidden="true"
      width={13}
      height={13}
      viewBox="0 0 14 14"
      className="shrink-0"
      style={{ opacity: lit ? 1 : 0.62, filter: lit ? `drop-shadow(0 0 4px ${withAlpha(fill, 0.65)})` : undefined }}
    >
      {shape === 'point' && <circle cx={7} cy={7} r={3.1} fill={fill} />}
      {shape === 'ring' && <circle cx={7} cy={7} r={4.1} fill="none" stroke={fill} strokeWidth={1.6} />}
      {shape === 'hex' && <path d={HEX_PATH} fill={fill} />}
      {shape === 'diamond' && <path d={DIAMOND_PATH} fill={fill} />}
      {shape === 'dash' && <rect x={1.8} y={5.9} width={10.4} height={2.2} rx={1.1} fill={fill} />}
    </svg>
  );
}
